// SPDX-License-Identifier: MIT
// The merge search's runs against every other run set of one axis, the
// other axis held: the search's bound may cut only what cannot be better,
// so none of them shares fewer glyphs. The search's result is checked so,
// and each step alone too: a step that cut too much may still end the
// search on runs that no single axis improves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hangul/font.hpp"
#include "hangul/reduce.hpp"
#include "support.hpp"
#include "support_reduce.hpp"

using namespace testsupport;

namespace {

constexpr int Side = 16;
using Lines = std::array<std::uint16_t, Side>;
// Up to 16 reduced lines of up to 16 bits, four to a word (cheap to sort).
using Key = std::array<std::uint64_t, Side / 4>;

// Each syllable's composed glyph, its rows (or columns) each reduced across
// through the other axis's runs: bit i is the OR of the pixels run i takes.
std::vector<Lines> LinesThrough(const hangul::Font& font, const hangul::Runs& across, bool rows)
{
    std::vector<Lines> syllables;
    for (char32_t cp = hangul::FirstSyllable; cp <= hangul::LastSyllable; ++cp) {
        const hangul::Rows glyph = hangul::GlyphOf(font, cp);
        Lines lines {};
        for (int line = 0; line < Side; ++line) {
            for (std::size_t i = 0; i < across.size(); ++i) {
                for (int k = across[i].first; k <= across[i].last; ++k) {
                    const int row = rows ? line : k;
                    const int column = rows ? k : line;
                    if ((glyph[static_cast<std::size_t>(row)] & (0x8000 >> column)) != 0) {
                        lines[static_cast<std::size_t>(line)] |= static_cast<std::uint16_t>(1U << i);
                    }
                }
            }
        }
        syllables.push_back(lines);
    }
    return syllables;
}

// Syllables whose lines ORed over each run equal another's.
int Shared(const std::vector<Lines>& syllables, const hangul::Runs& runs)
{
    std::vector<Key> reduced;
    reduced.reserve(syllables.size());
    for (const Lines& lines : syllables) {
        Key key {};
        for (std::size_t i = 0; i < runs.size(); ++i) {
            std::uint64_t merged = 0;
            for (int line = runs[i].first; line <= runs[i].last; ++line) {
                merged |= lines[static_cast<std::size_t>(line)];
            }
            key[i / 4] |= merged << (i % 4 * 16);
        }
        reduced.push_back(key);
    }
    std::sort(reduced.begin(), reduced.end());
    return EqualToAnother(reduced);
}

// Every way to cut the 16 lines from first on into count runs.
void EveryRunSet(int first, int count, hangul::Runs& runs, std::vector<hangul::Runs>& all)
{
    if (count == 0) {
        if (first == Side) {
            all.push_back(runs);
        }
        return;
    }
    for (int last = first; last <= Side - count; ++last) {
        runs.push_back({first, last});
        EveryRunSet(last + 1, count - 1, runs, all);
        runs.pop_back();
    }
}

// Sizes whose search packs each line's reduced bits across word boundaries
// (13 and 10 bits a line) and walks deep (14 runs, 105 run sets), each
// axis searched with the other held.
TEST(ReduceSearch, NoRunSetOfTheAxisSharesFewerGlyphs)
{
    const hangul::Font sample = hangul::LoadFont(Sample, std::nullopt);
    const hangul::Font random = RandomFont(24);
    struct Case {
        const char* font;
        hangul::CellSize size;
        bool rows; // the axis of 14 runs
    };
    for (const Case& c : {Case {"sample", {13, 14}, true}, Case {"sample", {14, 13}, false},
             Case {"random", {10, 14}, true}, Case {"random", {14, 10}, false}}) {
        const hangul::Font& font = std::string(c.font) == "sample" ? sample : random;
        const std::string where = std::string(c.font) + " " + std::to_string(c.size.width) + "x"
            + std::to_string(c.size.height) + (c.rows ? " rows" : " columns");
        const hangul::Syllables syllables(font);
        const hangul::Plan plan = syllables.SearchMerge(c.size).plan;
        const int found = syllables.Measure(plan).sharedGlyphs;
        const std::vector<Lines> lines = LinesThrough(font, c.rows ? plan.columns : plan.rows, c.rows);
        ASSERT_EQ(Shared(lines, c.rows ? plan.rows : plan.columns), found) << where;
        std::vector<hangul::Runs> all;
        hangul::Runs runs;
        EveryRunSet(0, c.rows ? c.size.height : c.size.width, runs, all);
        int fewest = found;
        for (const hangul::Runs& other : all) {
            fewest = std::min(fewest, Shared(lines, other));
        }
        EXPECT_EQ(fewest, found) << where;
    }
}

// Twelve runs of up to five lines, the other axis as decimation's or as the
// search's first step leaves it: on the bold sample the walks reach levels
// where the runs left are as few as the undecided lines need, which the
// bound counts by each such stretch's OR (a step that cuts too much there
// fails this).
TEST(ReduceSearch, NoRunSetSharesFewerGlyphsThanAStep)
{
    using Axis = hangul::Syllables::Axis;
    constexpr int Runs = 12;
    const hangul::Font font = Bold(hangul::LoadFont(Sample, std::nullopt));
    std::vector<hangul::Runs> all;
    hangul::Runs runs;
    EveryRunSet(0, Runs, runs, all);
    ASSERT_EQ(all.size(), 1365U); // 15 choose 11: 11 borders among 15 places
    const hangul::Syllables syllables(font);
    const hangul::Runs decimation = hangul::DecimationRuns(Runs);
    const hangul::Runs firstRows = syllables.SearchAxis(Axis::Rows, decimation, Runs).plan.rows;
    for (const auto& [axis, fixed] : {std::pair {Axis::Rows, decimation}, std::pair {Axis::Columns, firstRows}}) {
        const bool rows = axis == Axis::Rows;
        const std::string where = rows ? "rows" : "columns";
        const hangul::Syllables::Searched step = syllables.SearchAxis(axis, fixed, Runs);
        const hangul::Runs& chosen = rows ? step.plan.rows : step.plan.columns;
        ASSERT_EQ(rows ? step.plan.columns : step.plan.rows, fixed) << where;
        ASSERT_EQ(Shared(LinesThrough(font, fixed, rows), chosen), step.figures.sharedGlyphs) << where;
        // Measured by the library's plain count here, quicker for so many.
        int fewest = step.figures.sharedGlyphs;
        for (const hangul::Runs& other : all) {
            hangul::Plan plan = step.plan;
            (rows ? plan.rows : plan.columns) = other;
            fewest = std::min(fewest, syllables.Shared(hangul::Apply(font, plan)));
        }
        EXPECT_EQ(fewest, step.figures.sharedGlyphs) << where;
    }
}

} // namespace
