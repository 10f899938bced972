// SPDX-License-Identifier: MIT
// The merge search scores its candidates from tables it sets up once per
// step. On fonts unlike the sample, where those tables take other paths
// (random pixels, whose gaps across fall apart into several stretches;
// rows fusing all their gaps, as many as its counts ever hold; a font
// drawing many syllables alike), its figures must still be the ones
// measured plainly on the plan it chose.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hangul/font.hpp"
#include "hangul/layout.hpp"
#include "hangul/reduce.hpp"
#include "support.hpp"
#include "support_reduce.hpp"

namespace {

// Rows of alternate pixels, every other row shifted by one: any two rows
// together fuse all seven gaps of each, the most a row has.
hangul::Font Stripes()
{
    hangul::Font font;
    for (auto& cell : font.cells) {
        for (std::size_t r = 0; r < cell.size(); ++r) {
            cell[r] = r % 2 == 0 ? 0xAAAA : 0x5555;
        }
    }
    return font;
}

// The sample with every final of a set drawn as its first: syllables that
// differ only in their final are drawn alike.
hangul::Font OneFinal(hangul::Font font)
{
    for (int set = 0; set < hangul::FinalGroup.sets; ++set) {
        const int first = hangul::FirstCellOfSet(hangul::FinalGroup, set) + 1;
        for (int final = 1; final < hangul::Finals; ++final) {
            font.cells[static_cast<std::size_t>(first + final)] = font.cells[static_cast<std::size_t>(first)];
        }
    }
    return font;
}

// The search's figures, checked against those measured plainly.
hangul::Figures ExpectPlainCounts(const hangul::Font& font, const hangul::CellSize& size, const std::string& what)
{
    const hangul::Syllables syllables(font);
    const auto searched = syllables.SearchMerge(size);
    const hangul::Figures measured = syllables.Measure(searched.plan);
    const std::string where = what + " at " + hangul::SizeName(size);
    EXPECT_EQ(searched.figures.sharedGlyphs, measured.sharedGlyphs) << where;
    EXPECT_EQ(searched.figures.fusedGaps, measured.fusedGaps) << where;
    return searched.figures;
}

TEST(ReduceSetup, RandomPixelsGiveThePlainCounts)
{
    for (const hangul::CellSize& size : {hangul::CellSize {13, 11}, hangul::CellSize {10, 12}}) {
        ExpectPlainCounts(testsupport::RandomFont(16), size, "random pixels");
    }
}

TEST(ReduceSetup, RowsFusingAllTheirGapsGiveThePlainCounts)
{
    for (const hangul::CellSize& size : {hangul::CellSize {15, 2}, hangul::CellSize {14, 2}, hangul::CellSize {15, 3}}) {
        ExpectPlainCounts(Stripes(), size, "stripes");
    }
}

TEST(ReduceSetup, SyllablesDrawnAlikeGiveThePlainCounts)
{
    const hangul::Font font = OneFinal(hangul::LoadFont(testsupport::Sample, std::nullopt));
    for (const hangul::CellSize& size : {hangul::CellSize {12, 12}, hangul::CellSize {8, 8}}) {
        const hangul::Figures figures = ExpectPlainCounts(font, size, "one final");
        // Each initial and vowel with any final is one glyph whatever the runs.
        EXPECT_GE(figures.sharedGlyphs, hangul::Initials * hangul::Vowels * hangul::Finals) << hangul::SizeName(size);
    }
}

} // namespace
