// SPDX-License-Identifier: MIT
// Placing the syllables: the font's line grown to hold their ink.
#include "hangul/placement.hpp"

#include <algorithm>

#include "hangul/layout.hpp"

namespace hangul {

namespace {

// A glyph row's ink in the cell's columns, column 0 at bit 15; shift is
// how far right of the cell's left edge the glyph starts.
std::uint16_t CellRow(std::uint32_t row, int shift)
{
    constexpr int Drop = MaxBitmapWidth - CellSide;
    return static_cast<std::uint16_t>((shift >= 0 ? row >> shift : row << -shift) >> Drop);
}

Placement Place(const std::vector<const BitmapGlyph*>& glyphs, const BitmapFont& font, const std::string& file)
{
    int top = font.ascent;
    int bottom = -font.descent;
    int left = 0;
    int right = 0;
    for (const BitmapGlyph* glyph : glyphs) {
        right = std::max(right, glyph->advance);
        for (int r = 0; r < glyph->height; ++r) {
            const std::uint32_t row = glyph->rows[static_cast<std::size_t>(r)];
            if (row == 0) {
                continue;
            }
            const int y = glyph->yOffset + glyph->height - 1 - r; // up from the baseline
            top = std::max(top, y + 1);
            bottom = std::min(bottom, y);
            left = std::min(left, glyph->xOffset + __builtin_clz(row));
            right = std::max(right, glyph->xOffset + MaxBitmapWidth - __builtin_ctz(row));
        }
    }
    const Placement placement {top, left, right - left, top - bottom};
    const std::string need = "the syllables need a cell of " + std::to_string(placement.width) + "x"
        + std::to_string(placement.height) + " pixels; ";
    if (placement.width > CellSide || placement.height > CellSide) {
        throw Failure(need + "cells are at most 16x16", file);
    }
    // Glyphs of no width or height (and no ink) would make a font no reader takes.
    if (placement.width < 1 || placement.height < 1) {
        throw Failure(need + "cells are at least 1x1", file);
    }
    return placement;
}

} // namespace

std::vector<SourceSyllable> PlaceSyllables(const BitmapFont& font, const std::string& file, Placement& placement)
{
    std::vector<const BitmapGlyph*> glyphs;
    for (const BitmapGlyph& glyph : font.glyphs) {
        if (glyph.codePoint >= FirstSyllable && glyph.codePoint <= LastSyllable) {
            glyphs.push_back(&glyph);
        }
    }
    if (glyphs.empty()) {
        throw Failure("no Hangul syllables (U+AC00-U+D7A3) in the font", file);
    }
    placement = Place(glyphs, font, file);
    std::vector<SourceSyllable> syllables;
    for (const BitmapGlyph* glyph : glyphs) {
        Rows rows {};
        const int firstRow = placement.top - glyph->yOffset - glyph->height;
        for (int r = 0; r < glyph->height; ++r) {
            const std::uint32_t row = glyph->rows[static_cast<std::size_t>(r)];
            if (row != 0) {
                rows[static_cast<std::size_t>(firstRow + r)] = CellRow(row, glyph->xOffset - placement.left);
            }
        }
        const auto cells = CellsOf(*Decompose(glyph->codePoint));
        syllables.push_back({ToPixelWords(rows), {cells.initial, cells.vowel, cells.final}});
    }
    return syllables;
}

} // namespace hangul
