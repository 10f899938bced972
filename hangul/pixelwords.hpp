// SPDX-License-Identifier: MIT
// A glyph of at most 16 x 16 pixels as four 64-bit words, for the
// derivation's bit operations.
#ifndef HANGUL_PIXELWORDS_HPP
#define HANGUL_PIXELWORDS_HPP

#include <array>
#include <cstdint>
#include <vector>

#include "hangul/font.hpp"

namespace hangul {

constexpr int Words = 4; // a 16 x 16 glyph in 64-bit words, four rows each
constexpr int RowsPerWord = 4;
constexpr int Pixels = CellSide * CellSide;
constexpr int WordBits = 64;

// Row r in bits 16 * (r % 4) up of word r / 4, column 0 highest.
using PixelWords = std::array<std::uint64_t, Words>;

inline PixelWords& operator|=(PixelWords& a, const PixelWords& b)
{
    for (int w = 0; w < Words; ++w) {
        a[w] |= b[w];
    }
    return a;
}

inline bool Empty(const PixelWords& glyph) { return (glyph[0] | glyph[1] | glyph[2] | glyph[3]) == 0; }

inline int Count(const PixelWords& glyph)
{
    int count = 0;
    for (std::uint64_t word : glyph) {
        count += __builtin_popcountll(word);
    }
    return count;
}

inline PixelWords ToPixelWords(const Rows& rows)
{
    PixelWords glyph {};
    for (int r = 0; r < CellSide; ++r) {
        glyph[r / RowsPerWord] |= std::uint64_t {rows[r]} << (CellSide * (r % RowsPerWord));
    }
    return glyph;
}

inline Rows ToRows(const PixelWords& glyph)
{
    Rows rows {};
    for (int r = 0; r < CellSide; ++r) {
        rows[r] = static_cast<std::uint16_t>(glyph[r / RowsPerWord] >> (CellSide * (r % RowsPerWord)));
    }
    return rows;
}

// Calls use(bit) for each set bit of word w, bit counted from the glyph's
// start.
template <typename Use> void ForEachBit(std::uint64_t word, int w, Use use)
{
    for (; word != 0; word &= word - 1) {
        use(w * WordBits + __builtin_ctzll(word));
    }
}

// Ink at or next to each ink pixel.
PixelWords Grown(const PixelWords& glyph);

// The pieces of a glyph: pixels joined side by side or corner to corner.
std::vector<PixelWords> Pieces(const PixelWords& glyph);

// The pieces of at most MaxSpeck pixels.
constexpr std::size_t MaxSpeck = 3; // pixels; a jamo's strokes are longer
PixelWords Specks(const PixelWords& glyph);

} // namespace hangul

#endif
