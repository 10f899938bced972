// SPDX-License-Identifier: MIT
// The merge search's runs against every other run set of one axis, the
// other axis held: the search's bound may cut only what cannot be better,
// so none of them shares fewer glyphs.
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
    std::vector<Lines> reduced;
    for (const Lines& lines : syllables) {
        Lines out {};
        for (std::size_t i = 0; i < runs.size(); ++i) {
            for (int line = runs[i].first; line <= runs[i].last; ++line) {
                out[i] = static_cast<std::uint16_t>(out[i] | lines[static_cast<std::size_t>(line)]);
            }
        }
        reduced.push_back(out);
    }
    std::sort(reduced.begin(), reduced.end());
    int shared = 0;
    for (std::size_t i = 0; i < reduced.size(); ++i) {
        const bool before = i > 0 && reduced[i - 1] == reduced[i];
        const bool after = i + 1 < reduced.size() && reduced[i + 1] == reduced[i];
        shared += before || after ? 1 : 0;
    }
    return shared;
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

std::vector<std::vector<int>> Sources(const hangul::Runs& runs)
{
    std::vector<std::vector<int>> sources;
    for (const hangul::Span& run : runs) {
        sources.emplace_back();
        for (int i = run.first; i <= run.last; ++i) {
            sources.back().push_back(i);
        }
    }
    return sources;
}

// Sizes whose search packs each line's reduced bits across word boundaries
// (10, 13 and 14 bits a line) and bounds deep walks (13 and 14 runs); only
// an axis of at most 500 run sets is tried whole.
TEST(ReduceSearch, NoRunSetOfEitherAxisSharesFewerGlyphs)
{
    constexpr std::size_t MostSets = 500;
    const hangul::Font sample = hangul::LoadFont(Sample, std::nullopt);
    const std::vector<std::pair<std::string, hangul::Font>> fonts {{"sample", sample}, {"random", RandomFont(24)}};
    for (const auto& [name, font] : fonts) {
        const hangul::Syllables syllables(font);
        for (const hangul::CellSize& size : {hangul::CellSize {13, 14}, hangul::CellSize {10, 14}}) {
            const std::string where = name + " " + std::to_string(size.width) + "x" + std::to_string(size.height);
            const hangul::Plan plan = syllables.SearchMerge(size).plan;
            const int found = SharedGlyphs(ReduceBySources(font, Sources(plan.rows), Sources(plan.columns)));
            for (const bool rows : {true, false}) {
                const std::vector<Lines> lines = LinesThrough(font, rows ? plan.columns : plan.rows, rows);
                const hangul::Runs& chosen = rows ? plan.rows : plan.columns;
                ASSERT_EQ(Shared(lines, chosen), found) << where;
                std::vector<hangul::Runs> all;
                hangul::Runs runs;
                EveryRunSet(0, rows ? size.height : size.width, runs, all);
                if (all.size() > MostSets) {
                    continue;
                }
                int fewest = found;
                for (const hangul::Runs& other : all) {
                    fewest = std::min(fewest, Shared(lines, other));
                }
                EXPECT_EQ(fewest, found) << where << (rows ? " rows" : " columns");
            }
        }
    }
}

} // namespace
