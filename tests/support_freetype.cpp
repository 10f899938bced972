// SPDX-License-Identifier: MIT
// Fonts read back through FreeType.
#include "support_freetype.hpp"

#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace testsupport {

namespace {

constexpr int WidestGlyph = 16;

std::string Code(char32_t cp)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    return name;
}

// The glyph's bitmap placed in its advance x (ascent + descent) box.
std::string Place(const FT_GlyphSlot slot, int ascent, int height, RenderedGlyph& glyph)
{
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
        return "not a one-bit bitmap";
    }
    glyph.advance = static_cast<int>(slot->advance.x >> 6);
    glyph.rows.assign(static_cast<std::size_t>(height), 0);
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        const unsigned char* row = bitmap.buffer + static_cast<long>(r) * bitmap.pitch;
        for (unsigned c = 0; c < bitmap.width; ++c) {
            if ((row[c / 8] & (0x80 >> (c % 8))) == 0) {
                continue;
            }
            const int x = slot->bitmap_left + static_cast<int>(c);
            const int y = ascent - slot->bitmap_top + static_cast<int>(r);
            if (x < 0 || x >= glyph.advance || x >= WidestGlyph || y < 0 || y >= height) {
                return "ink outside the box";
            }
            glyph.rows[static_cast<std::size_t>(y)] |= static_cast<std::uint16_t>(0x8000 >> x);
        }
    }
    return "";
}

} // namespace

RenderedFont RenderWithFreeType(const std::string& path)
{
    RenderedFont font;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        font.error = "FreeType does not start";
        return font;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        font.error = "FreeType cannot open " + path;
    } else if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) {
        font.error = "no bitmap strike";
    } else if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        font.error = "no Unicode charmap";
    } else {
        font.family = face->family_name != nullptr ? face->family_name : "";
        font.pixelHeight = face->available_sizes[0].height;
        font.strikeWidth = face->available_sizes[0].width;
        font.scalable = FT_IS_SCALABLE(face);
        font.ascent = static_cast<int>(face->size->metrics.ascender >> 6);
        font.descent = static_cast<int>(-face->size->metrics.descender >> 6);
        FT_UInt index = 0;
        for (FT_ULong cp = FT_Get_First_Char(face, &index); index != 0; cp = FT_Get_Next_Char(face, cp, &index)) {
            RenderedGlyph glyph;
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0) {
                font.error = "FreeType cannot render " + Code(static_cast<char32_t>(cp));
                break;
            }
            const std::string placed = Place(face->glyph, font.ascent, font.ascent + font.descent, glyph);
            if (!placed.empty()) {
                font.error = Code(static_cast<char32_t>(cp)) + ": " + placed;
                break;
            }
            font.glyphs[static_cast<char32_t>(cp)] = glyph;
        }
    }
    if (face != nullptr) {
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return font;
}

} // namespace testsupport
