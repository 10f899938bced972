// SPDX-License-Identifier: MIT
// The per-position search against the exact optimum, found by trying every
// choice of a small font's cells at each position: noisy syllables drawn
// from a few cells, where the best place for a stroke is often several
// initials at once rather than the one vowel they share. A search that
// started too cold for such moves ended 0.7 % above the optimum here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "hangul/font.hpp"
#include "hangul/pixelsearch.hpp"

namespace {

using hangul::PixelWords;
using hangul::SourceSyllable;

constexpr int Initials = 6;
constexpr int Vowels = 4;
constexpr int Finals = 3; // and none
constexpr int Used = Initials + Vowels + Finals;
constexpr int Positions = 64; // the first word; the rest of each glyph is blank

bool Has(const PixelWords& glyph, int bit) { return (glyph[0] >> bit & 1U) != 0; }

struct Font {
    std::vector<SourceSyllable> syllables;
    std::vector<std::vector<int>> users;
    std::vector<PixelWords> forbidden;
};

// Every initial with every vowel, with and without each final; the ink of
// hidden cells, each pixel flipped with a chance of noise in 256.
Font NoisyFont(std::uint32_t seed, unsigned noise)
{
    std::mt19937 random(seed);
    std::vector<std::uint64_t> hidden(Used);
    for (std::uint64_t& cell : hidden) {
        cell = random() & random(); // a quarter of the pixels
        cell = cell << 32 | (random() & random());
    }
    Font font;
    font.users.resize(hangul::CellCount);
    font.forbidden.resize(hangul::CellCount);
    for (int i = 0; i < Initials; ++i) {
        for (int v = 0; v < Vowels; ++v) {
            for (int f = -1; f < Finals; ++f) {
                SourceSyllable syllable {};
                syllable.cells = {i, Initials + v, f < 0 ? -1 : Initials + Vowels + f};
                std::uint64_t ink = 0;
                for (int cell : syllable.cells) {
                    ink |= cell >= 0 ? hidden[static_cast<std::size_t>(cell)] : 0;
                }
                for (int bit = 0; bit < Positions; ++bit) {
                    if (random() % 256 < noise) {
                        ink ^= std::uint64_t {1} << bit;
                    }
                }
                syllable.target[0] = ink;
                syllable.weight = 1 + random() % 3;
                for (int cell : syllable.cells) {
                    if (cell >= 0) {
                        font.users[static_cast<std::size_t>(cell)].push_back(static_cast<int>(font.syllables.size()));
                    }
                }
                font.syllables.push_back(syllable);
            }
        }
    }
    // A few pixels no cell may have.
    for (int cell = 0; cell < Used; ++cell) {
        font.forbidden[static_cast<std::size_t>(cell)][0] = random() & random() & random();
    }
    return font;
}

// Each syllable at one position: its cells as bits, its weight, its ink.
struct AtPosition {
    std::uint32_t cells;
    long long weight;
    bool ink;
};

std::vector<AtPosition> At(const Font& font, int bit)
{
    std::vector<AtPosition> syllables;
    for (const SourceSyllable& syllable : font.syllables) {
        std::uint32_t cells = 0;
        for (int cell : syllable.cells) {
            cells |= cell >= 0 ? 1U << cell : 0;
        }
        syllables.push_back({cells, syllable.weight, Has(syllable.target, bit)});
    }
    return syllables;
}

// The weighted count of wrong syllables when the cells in chosen (a bit per
// cell) have ink there.
long long Cost(const std::vector<AtPosition>& syllables, std::uint32_t chosen)
{
    long long cost = 0;
    for (const AtPosition& syllable : syllables) {
        cost += ((syllable.cells & chosen) != 0) != syllable.ink ? syllable.weight : 0;
    }
    return cost;
}

TEST(PixelSearch, EndsWithinAFractionOfTheExactOptimum)
{
    struct Case {
        std::uint32_t seed;
        unsigned noise; // in 256
    };
    const Case cases[] = {{1, 20}, {2, 40}, {3, 60}, {4, 90}};
    constexpr long long WithinPerMille = 5;
    long long found = 0;
    long long optimum = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const Font font = NoisyFont(c.seed, c.noise);
        std::vector<PixelWords> cells(hangul::CellCount);
        hangul::SearchPixels(font.syllables, font.users, font.forbidden, cells);
        for (int bit = 0; bit < Positions; ++bit) {
            std::uint32_t chosen = 0;
            std::uint32_t allowed = 0;
            for (int cell = 0; cell < Used; ++cell) {
                chosen |= Has(cells[static_cast<std::size_t>(cell)], bit) ? 1U << cell : 0;
                allowed |= Has(font.forbidden[static_cast<std::size_t>(cell)], bit) ? 0 : 1U << cell;
            }
            ASSERT_EQ(chosen & ~allowed, 0U) << "a forbidden pixel at " << bit;
            const std::vector<AtPosition> syllables = At(font, bit);
            const long long start = Cost(syllables, 0); // the cells it was given: blank
            long long best = start;
            for (std::uint32_t subset = allowed; subset != 0; subset = (subset - 1) & allowed) {
                best = std::min(best, Cost(syllables, subset));
            }
            const long long cost = Cost(syllables, chosen);
            EXPECT_LE(cost, start) << "worse than its start at " << bit;
            found += cost;
            optimum += best;
        }
        for (std::size_t cell = Used; cell < cells.size(); ++cell) {
            EXPECT_TRUE(hangul::Empty(cells[cell])) << "cell " << cell << " has no users";
        }
    }
    EXPECT_LE(found * 1000, optimum * (1000 + WithinPerMille)) << found << " wrong where " << optimum << " is the least";
}

} // namespace
