// SPDX-License-Identifier: MIT
#include "support_reduce.hpp"

#include <algorithm>
#include <random>
#include <sstream>

namespace testsupport {

// The sample made bold: every cell ORed with itself one column to the right.
hangul::Font Bold(hangul::Font font)
{
    for (auto& cell : font.cells) {
        for (auto& row : cell) {
            row = static_cast<std::uint16_t>(row | row >> 1);
        }
    }
    return font;
}

hangul::Font RandomFont(unsigned seed)
{
    std::mt19937 random(seed);
    hangul::Font font;
    for (auto& cell : font.cells) {
        for (auto& row : cell) {
            row = static_cast<std::uint16_t>(random());
        }
    }
    return font;
}

// Syllables whose composed glyph equals another's, counted here.
int SharedGlyphs(const hangul::Font& font)
{
    std::vector<hangul::Rows> glyphs;
    for (char32_t cp = hangul::FirstSyllable; cp <= hangul::LastSyllable; ++cp) {
        glyphs.push_back(hangul::GlyphOf(font, cp));
    }
    std::sort(glyphs.begin(), glyphs.end());
    return EqualToAnother(glyphs);
}

hangul::Font ReduceBySources(
    const hangul::Font& font, const std::vector<std::vector<int>>& rows, const std::vector<std::vector<int>>& columns)
{
    hangul::Font out;
    out.size = {static_cast<int>(columns.size()), static_cast<int>(rows.size())};
    for (std::size_t c = 0; c < font.cells.size(); ++c) {
        for (std::size_t y = 0; y < rows.size(); ++y) {
            for (std::size_t x = 0; x < columns.size(); ++x) {
                bool ink = false;
                for (int r : rows[y]) {
                    for (int k : columns[x]) {
                        ink = ink || (font.cells[c][static_cast<std::size_t>(r)] & (0x8000 >> k)) != 0;
                    }
                }
                if (ink) {
                    out.cells[c][y] = static_cast<std::uint16_t>(out.cells[c][y] | 0x8000 >> x);
                }
            }
        }
    }
    return out;
}

} // namespace testsupport
