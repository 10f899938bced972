// SPDX-License-Identifier: MIT
// A font file as FreeType renders it at its first bitmap strike: the reader
// the desktop uses, for BDF, PCF and OpenType bitmap fonts alike.
#ifndef TESTS_SUPPORT_FREETYPE_HPP
#define TESTS_SUPPORT_FREETYPE_HPP

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

using GlyphRows = std::vector<std::uint16_t>; // column 0 at bit 15

struct RenderedGlyph {
    int advance = 0;
    GlyphRows rows; // ascent + descent rows, placed by the strike's ascent
    bool operator==(const RenderedGlyph& other) const { return advance == other.advance && rows == other.rows; }
};

struct RenderedFont {
    std::string error; // empty when FreeType loaded and rendered every glyph
    std::string family;
    int pixelHeight = 0; // of the strike
    int strikeWidth = 0; // FreeType's width of the strike (from AVERAGE_WIDTH in BDF)
    int ascent = 0;
    int descent = 0;
    bool scalable = false;
    std::map<char32_t, RenderedGlyph> glyphs; // by Unicode code point
};

// Every character of the font's Unicode charmap, rendered in one bit a
// pixel; a glyph with ink outside its advance and the strike's rows, or
// wider than 16, is an error.
RenderedFont RenderWithFreeType(const std::string& path);

} // namespace testsupport

#endif
