// SPDX-License-Identifier: MIT
// Font files by their first bytes: BDF and .hex to this project's reader,
// the rest to FreeType.
#include "hangul/fontfile.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#ifdef HANGUL_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TAGS_H
#include FT_TRUETYPE_TABLES_H
#include FT_FONT_FORMATS_H
#endif

#include "hangul/font.hpp"
#include "hangul/utf8.hpp"

namespace hangul {

namespace {

constexpr std::size_t SniffBytes = 16;
constexpr int LongestHexCode = 6; // digits before a .hex line's colon

enum class Kind { Own, Text, Binary };

// Whether the file starts as a BDF (STARTFONT) or a .hex font (CODE:), or
// else as text or not.
Kind KindOf(const std::string& path)
{
    const InputFile file = OpenInput(path);
    char start[SniffBytes] = {};
    const std::size_t got = std::fread(start, 1, sizeof start, file.get());
    if (std::ferror(file.get()) != 0) {
        throw Failure(std::string("cannot read font (") + std::strerror(errno) + ")", path);
    }
    const std::string_view head(start, got);
    if (got == 0 || head.substr(0, std::strlen("STARTFONT")) == "STARTFONT") {
        return Kind::Own; // the own reader also says a file is empty
    }
    const std::size_t colon = head.find(':');
    if (colon != std::string_view::npos && colon > 0 && colon <= LongestHexCode
        && std::all_of(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(colon),
            [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; })) {
        return Kind::Own;
    }
    const bool text = std::all_of(head.begin(), head.end(), [](char ch) {
        return static_cast<unsigned char>(ch) >= ' ' || ch == '\n' || ch == '\r' || ch == '\t';
    });
    return text ? Kind::Text : Kind::Binary;
}

#ifdef HANGUL_FREETYPE

constexpr int SubpixelBits = 6; // FreeType's 26.6 fixed point
constexpr FT_UShort WindowsEnglish = 0x409;

int Pixels(FT_Pos value) { return static_cast<int>((value + (1 << (SubpixelBits - 1))) >> SubpixelBits); }

std::string FreeTypeMessage(const char* what, FT_Error error)
{
    const char* text = FT_Error_String(error);
    return std::string(what) + " (" + (text != nullptr ? text : "FreeType error " + std::to_string(error)) + ")";
}

// FreeType knows no such format.
struct UnknownFormat { };

struct Library {
    FT_Library handle = nullptr;
    explicit Library(const std::string& path)
    {
        if (const FT_Error error = FT_Init_FreeType(&handle)) {
            throw Failure(FreeTypeMessage("cannot start FreeType", error), path);
        }
    }
    ~Library() { FT_Done_FreeType(handle); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

struct Face {
    FT_Face handle = nullptr;
    Face(FT_Library library, const std::string& path, int index)
    {
        if (const FT_Error error = FT_New_Face(library, path.c_str(), index, &handle)) {
            if (error == FT_Err_Unknown_File_Format) {
                throw UnknownFormat {};
            }
            throw Failure(FreeTypeMessage("cannot read the font", error), path);
        }
    }
    ~Face() { FT_Done_Face(handle); }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
};

// A name table entry as UTF-8: Windows names are UTF-16BE, Macintosh Roman
// ones are taken where they are ASCII.
std::string NameText(const FT_SfntName& name)
{
    std::string text;
    if (name.platform_id == TT_PLATFORM_MICROSOFT) {
        for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
            char32_t unit = static_cast<char32_t>(name.string[i]) << 8 | name.string[i + 1];
            const char32_t low = i + 3 < name.string_len
                ? static_cast<char32_t>(name.string[i + 2]) << 8 | name.string[i + 3]
                : 0;
            if (unit >= 0xD800 && unit <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
            const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
            text += EncodeUtf8(surrogate ? U'?' : unit);
        }
    } else {
        for (FT_UInt i = 0; i < name.string_len; ++i) {
            text += name.string[i] < 0x80 ? static_cast<char>(name.string[i]) : '?';
        }
    }
    return text;
}

// The copyright (name 0), licence (13) and its address (14), in English
// where the font has it, or the BDF properties COPYRIGHT and NOTICE.
std::vector<std::string> Notices(FT_Face face)
{
    std::vector<std::string> notices;
    for (const char* property : {"COPYRIGHT", "NOTICE"}) {
        BDF_PropertyRec value {};
        if (FT_Get_BDF_Property(face, property, &value) == 0 && value.type == BDF_PROPERTY_TYPE_ATOM
            && value.u.atom != nullptr && value.u.atom[0] != '\0') {
            notices.emplace_back(value.u.atom);
        }
    }
    for (const FT_UShort id : {TT_NAME_ID_COPYRIGHT, TT_NAME_ID_LICENSE, TT_NAME_ID_LICENSE_URL}) {
        std::string best;
        int bestRank = 0;
        const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
        for (FT_UInt i = 0; i < count; ++i) {
            FT_SfntName name {};
            if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != id) {
                continue;
            }
            const bool windows = name.platform_id == TT_PLATFORM_MICROSOFT
                && (name.encoding_id == TT_MS_ID_UNICODE_CS || name.encoding_id == TT_MS_ID_UCS_4);
            const bool mac = name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN;
            const int rank = windows ? (name.language_id == WindowsEnglish ? 3 : 2) : mac ? 1 : 0;
            if (rank > bestRank) {
                bestRank = rank;
                best = NameText(name);
            }
        }
        if (!best.empty()) {
            notices.push_back(best);
        }
    }
    return notices;
}

// Whether a TrueType font has hinting instructions of its own.
bool HasInstructions(FT_Face face)
{
    for (const FT_ULong tag : {TTAG_fpgm, TTAG_prep}) {
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0) {
            return true;
        }
    }
    return false;
}

// Picks the size: a scalable font's em in pixels, or the bitmap strike of
// that height (the only or the first strike when none is asked for).
void SetSize(FT_Face face, const FaceChoice& choice, int defaultPixelSize, const std::string& path)
{
    if (FT_IS_SCALABLE(face)) {
        const int pixels = choice.pixelSize.value_or(defaultPixelSize);
        if (const FT_Error error = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels))) {
            throw Failure(FreeTypeMessage("cannot size the font", error), path);
        }
        return;
    }
    if (face->num_fixed_sizes < 1) {
        throw Failure("the font has neither outlines nor bitmaps", path);
    }
    int strike = 0;
    if (choice.pixelSize) {
        strike = -1;
        std::string sizes;
        for (int i = 0; i < face->num_fixed_sizes; ++i) {
            sizes += (i > 0 ? ", " : "") + std::to_string(face->available_sizes[i].height);
            if (face->available_sizes[i].height == *choice.pixelSize) {
                strike = i;
            }
        }
        if (strike < 0) {
            throw Failure("no bitmaps " + std::to_string(*choice.pixelSize) + " pixels high (the font has " + sizes
                    + ")",
                path);
        }
    }
    if (const FT_Error error = FT_Select_Size(face, strike)) {
        throw Failure(FreeTypeMessage("cannot select the bitmaps", error), path);
    }
}

int CheckedMetric(long value, const char* what, const std::string& path)
{
    if (value < -MaxBitmapMetric || value > MaxBitmapMetric) {
        throw Failure(std::string(what) + " " + std::to_string(value) + " is out of range (at most "
                + std::to_string(MaxBitmapMetric) + " pixels either way)",
            path);
    }
    return static_cast<int>(value);
}

// The glyph FreeType rendered in one colour, rows at bit 31 down.
BitmapGlyph ToBitmapGlyph(FT_GlyphSlot slot, char32_t codePoint, const std::string& path)
{
    const FT_Bitmap& bitmap = slot->bitmap;
    BitmapGlyph glyph;
    glyph.codePoint = codePoint;
    glyph.width = CheckedMetric(bitmap.width, "a glyph width", path);
    glyph.height = CheckedMetric(bitmap.rows, "a glyph height", path);
    glyph.xOffset = CheckedMetric(slot->bitmap_left, "a glyph offset", path);
    glyph.yOffset = CheckedMetric(static_cast<long>(slot->bitmap_top) - glyph.height, "a glyph offset", path);
    glyph.advance = CheckedMetric(Pixels(slot->advance.x), "a glyph advance", path);
    if (glyph.width > MaxBitmapWidth) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codePoint));
        throw Failure(std::string("the glyph of ") + code + " is " + std::to_string(glyph.width) + " pixels wide; at most "
                + std::to_string(MaxBitmapWidth) + " are read",
            path);
    }
    glyph.rows.assign(static_cast<std::size_t>(glyph.height), 0);
    for (int r = 0; r < glyph.height; ++r) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
        std::uint32_t bits = 0;
        for (int c = 0; c < glyph.width; ++c) {
            if ((row[c / 8] & (0x80U >> (c % 8))) != 0) {
                bits |= 0x80000000U >> c;
            }
        }
        glyph.rows[static_cast<std::size_t>(r)] = bits;
    }
    return glyph;
}

// The font's code for each glyph, through its Unicode map or else, for
// BDF and PCF fonts, its charset.
BitmapFont ReadWithFreeType(const std::string& path, CodeRange keep, const FaceChoice& choice, int defaultPixelSize)
{
    const Library library(path);
    const Face face(library.handle, path, 0);
    if (choice.face < 0 || choice.face >= face.handle->num_faces) {
        throw Failure("no face " + std::to_string(choice.face) + " (the file has "
                + std::to_string(face.handle->num_faces) + ", counted from 0)",
            path);
    }
    const Face chosen(library.handle, path, choice.face);
    FT_Face ft = chosen.handle;
    SetSize(ft, choice, defaultPixelSize, path);
    std::unique_ptr<Charset> charset;
    if (FT_Select_Charmap(ft, FT_ENCODING_UNICODE) != 0) {
        const char* registry = nullptr;
        const char* encoding = nullptr;
        if (FT_Get_BDF_Charset_ID(ft, &encoding, &registry) != 0 || ft->num_charmaps < 1) {
            throw Failure("the font maps no Unicode characters", path);
        }
        charset = std::make_unique<Charset>(registry, encoding, path);
        FT_Set_Charmap(ft, ft->charmaps[0]);
    }
    FT_Int32 load = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
    if (FT_IS_SCALABLE(ft) && FT_IS_SFNT(ft) && FT_Get_Font_Format(ft) != nullptr
        && std::strcmp(FT_Get_Font_Format(ft), "TrueType") == 0 && !HasInstructions(ft)) {
        load |= FT_LOAD_FORCE_AUTOHINT;
    }
    BitmapFont font;
    font.notices = Notices(ft);
    const FT_Size_Metrics& metrics = ft->size->metrics;
    font.ascent = CheckedMetric(Pixels(metrics.ascender), "the ascent", path);
    font.descent = CheckedMetric(-Pixels(metrics.descender), "the descent", path);
    if (FT_IS_SCALABLE(ft)) {
        // The line of an outline font is often taller than its em; the cell
        // is the em, split as the font splits its line.
        const int em = ft->size->metrics.y_ppem;
        const int line = font.ascent + font.descent;
        if (line > em && line > 0) {
            font.descent = (font.descent * em + line / 2) / line;
            font.ascent = em - font.descent;
        }
    }
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(ft, &index); index != 0; code = FT_Get_Next_Char(ft, code, &index)) {
        char32_t codePoint = static_cast<char32_t>(code);
        if (charset != nullptr && !charset->Map(static_cast<int>(code), codePoint)) {
            continue;
        }
        if (codePoint < keep.first || codePoint > keep.last) {
            continue;
        }
        if (const FT_Error error = FT_Load_Glyph(ft, index, load)) {
            throw Failure(FreeTypeMessage("cannot draw a glyph", error), path);
        }
        if (ft->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO && ft->glyph->bitmap.rows > 0) {
            throw Failure("FreeType drew a glyph in grey, not in one colour", path);
        }
        font.glyphs.push_back(ToBitmapGlyph(ft->glyph, codePoint, path));
    }
    std::sort(font.glyphs.begin(), font.glyphs.end(),
        [](const BitmapGlyph& a, const BitmapGlyph& b) { return a.codePoint < b.codePoint; });
    font.glyphs.erase(std::unique(font.glyphs.begin(), font.glyphs.end(),
                          [](const BitmapGlyph& a, const BitmapGlyph& b) { return a.codePoint == b.codePoint; }),
        font.glyphs.end());
    return font;
}

#endif

} // namespace

bool ReadsOutlineFonts()
{
#ifdef HANGUL_FREETYPE
    return true;
#else
    return false;
#endif
}

BitmapFont ReadFontFile(const std::string& path, CodeRange keep, const FaceChoice& choice, int defaultPixelSize)
{
    const Kind kind = KindOf(path);
    if (kind == Kind::Own) {
        return ReadBitmapFont(path, keep);
    }
#ifdef HANGUL_FREETYPE
    try {
        return ReadWithFreeType(path, keep, choice, defaultPixelSize);
    } catch (const UnknownFormat&) {
    }
#else
    (void)choice;
    (void)defaultPixelSize;
#endif
    // Text is taken for a broken .hex font, whose reader names the line.
    if (kind == Kind::Text) {
        return ReadBitmapFont(path, keep);
    }
    throw Failure(ReadsOutlineFonts() ? "not a font file: neither BDF nor .hex nor a format FreeType reads"
                                      : "not a BDF or .hex font (this build has no FreeType for other formats)",
        path);
}

} // namespace hangul
