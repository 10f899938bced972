// SPDX-License-Identifier: MIT
// The glyph repertoire: which cell each compatibility jamo comes from and
// where it lands, Latin glyphs placed on the baseline, the box, the list.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "hangul/bitmapfont.hpp"
#include "hangul/typeface.hpp"
#include "support.hpp"

namespace {

using hangul::Font;
using hangul::Glyph;
using hangul::Rows;
using hangul::Typeface;

// A font whose every cell is full of ink except the ones a case sets, so a
// jamo taken from any other set would show.
Font Filled(int width, int height)
{
    Font font;
    font.size = {width, height};
    const auto full = static_cast<std::uint16_t>(0xFFFF << (16 - width));
    for (auto& cell : font.cells) {
        for (int r = 0; r < height; ++r) {
            cell[static_cast<std::size_t>(r)] = full;
        }
    }
    return font;
}

Rows RowsWith(std::initializer_list<std::pair<int, std::uint16_t>> rows)
{
    Rows result {};
    for (const auto& [r, bits] : rows) {
        result[static_cast<std::size_t>(r)] = bits;
    }
    return result;
}

TEST(TypefaceTest, JamoComeFromTheChosenSetsCentred)
{
    struct Case {
        const char* name;
        char32_t codePoint;
        int width;
        int height;
        int cell;
        Rows ink;
        Rows expected;
    };
    const std::vector<Case> cases = {
        // ㄱ: initial 1 of set 0; 3x2 at the top left moves right 6, down 7.
        {"ㄱ", 0x3131, 16, 16, 1, RowsWith({{0, 0xE000}, {1, 0xE000}}), RowsWith({{7, 0x0380}, {8, 0x0380}})},
        // ㅎ: initial 19 of set 0; one full-width bottom row of a 10x12 cell goes to row 5.
        {"ㅎ", 0x314E, 10, 12, 19, RowsWith({{11, 0xFFC0}}), RowsWith({{5, 0xFFC0}})},
        // ㅏ: vowel 1 of set 1 (cell 182 + 1); a full-height right column goes to column 7.
        {"ㅏ", 0x314F, 16, 16, 183, RowsWith({{0, 1}, {15, 1}}), RowsWith({{0, 0x0100}, {15, 0x0100}})},
        // ㅣ: vowel 21 of set 1, blank in this font, stays blank.
        {"ㅣ", 0x3163, 8, 14, 203, Rows {}, Rows {}},
        // ㄳ: final 3 of set 3 (cell 332 + 3); one pixel at the bottom right goes to the middle.
        {"ㄳ", 0x3133, 16, 16, 335, RowsWith({{15, 1}}), RowsWith({{7, 0x0100}})},
        // ㅄ: final 18 of set 3; 2x1 at 10x12's top left moves right 4, down 5.
        {"ㅄ", 0x3144, 10, 12, 350, RowsWith({{0, 0xC000}}), RowsWith({{5, 0x0C00}})},
    };
    for (const Case& c : cases) {
        Font font = Filled(c.width, c.height);
        font.cells[static_cast<std::size_t>(c.cell)] = c.ink;
        const Typeface typeface(font);
        EXPECT_EQ(typeface.GlyphOf(c.codePoint), (Glyph {c.width, c.expected})) << c.name;
    }
}

TEST(TypefaceTest, SyllablesSpaceBoxAndTheList)
{
    Font font;
    font.size = {10, 12};
    font.cells[1] = RowsWith({{0, 0x8000}}); // ㄱ before ㅏ without a final
    font.cells[161] = RowsWith({{11, 0x0040}}); // ㅏ after ㄱ without a final
    const Typeface typeface(font);
    const Rows box = RowsWith({{0, 0xFFC0}, {1, 0x8040}, {2, 0x8040}, {3, 0x8040}, {4, 0x8040}, {5, 0x8040},
        {6, 0x8040}, {7, 0x8040}, {8, 0x8040}, {9, 0x8040}, {10, 0x8040}, {11, 0xFFC0}});
    EXPECT_EQ(typeface.GlyphOf(U'가'), (Glyph {10, RowsWith({{0, 0x8000}, {11, 0x0040}})}));
    EXPECT_EQ(typeface.GlyphOf(U' '), (Glyph {10, {}}));
    for (char32_t missing : {U'A', U'\u3130', U'\u3164', U'\uFFFD', U'\u4E00'}) {
        EXPECT_EQ(typeface.GlyphOf(missing), (Glyph {10, box})) << static_cast<unsigned>(missing);
    }
    EXPECT_FALSE(typeface.Has(U'A'));
    EXPECT_EQ(typeface.Descent(), 1);

    // The space, 51 jamo, 11,172 syllables and the box.
    const auto list = typeface.CodePoints();
    ASSERT_EQ(list.size(), 1U + 51U + 11172U + 1U);
    EXPECT_EQ(list[0], U' ');
    EXPECT_EQ(list[1], 0x3131U);
    EXPECT_EQ(list[51], 0x3163U);
    EXPECT_EQ(list[52], 0xAC00U);
    EXPECT_EQ(list[list.size() - 2], 0xD7A3U);
    EXPECT_EQ(list.back(), 0xFFFDU);
}

// A BDF of the given ascent and descent with these glyph records.
std::string WriteBdf(const testsupport::ScratchDir& dir, int ascent, int descent, const std::string& glyphs)
{
    const std::string path = dir.Path("latin.bdf");
    std::ofstream out(path);
    out << "STARTFONT 2.1\nFONT -test-latin-Medium-R-Normal--12-120-72-72-C-60-ISO10646-1\nSIZE 12 72 72\n"
        << "FONTBOUNDINGBOX 6 " << ascent + descent << " 0 " << -descent << "\nSTARTPROPERTIES 4\n"
        << "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nFONT_ASCENT " << ascent << "\nFONT_DESCENT "
        << descent << "\nENDPROPERTIES\n"
        << glyphs << "ENDFONT\n";
    return path;
}

std::string Char(int code, int advance, const std::string& bbx, const std::string& bitmap)
{
    return "STARTCHAR c" + std::to_string(code) + "\nENCODING " + std::to_string(code) + "\nSWIDTH 500 0\nDWIDTH "
        + std::to_string(advance) + " 0\nBBX " + bbx + "\nBITMAP\n" + bitmap + "ENDCHAR\n";
}

TEST(TypefaceTest, LatinGlyphsSitOnTheirBaselineAtTheirWidth)
{
    const testsupport::ScratchDir dir;
    // 'A' 5x3 on the baseline, 'g' 4x2 hanging 3 rows below it, a 6-wide
    // space and a glyph outside U+0020-U+007E that is left out.
    const std::string path = WriteBdf(dir, 9, 3,
        Char('A', 6, "5 3 0 0", "70\n88\nF8\n") + Char('g', 6, "4 2 1 -3", "F0\n90\n") + Char(' ', 6, "1 1 0 0", "00\n")
            + Char(0xE9, 6, "1 1 0 0", "80\n"));
    Typeface typeface(Font {{10, 12}, {}});
    typeface.AddLatin(hangul::ReadBitmapFont(path), path);
    // Baseline 3 rows above the bottom: the bottom row of 'A' is row 8.
    EXPECT_EQ(typeface.GlyphOf(U'A'), (Glyph {6, RowsWith({{6, 0x7000}, {7, 0x8800}, {8, 0xF800}})}));
    // 'g' one column in, down to 3 rows below the baseline: rows 10 and 11.
    EXPECT_EQ(typeface.GlyphOf(U'g'), (Glyph {6, RowsWith({{10, 0x7800}, {11, 0x4800}})}));
    EXPECT_EQ(typeface.GlyphOf(U' '), (Glyph {6, {}}));
    EXPECT_EQ(typeface.Descent(), 3);
    EXPECT_FALSE(typeface.Has(U'B'));
    EXPECT_FALSE(typeface.Has(0xE9));
    const auto list = typeface.CodePoints();
    ASSERT_GE(list.size(), 3U);
    EXPECT_EQ(std::vector<char32_t>(list.begin(), list.begin() + 3), (std::vector<char32_t> {U' ', U'A', U'g'}));
}

TEST(TypefaceTest, LatinThatDoesNotFitIsRefused)
{
    struct Case {
        const char* label;
        int ascent;
        int descent;
        std::string glyph;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"too tall", 10, 3, Char('A', 6, "5 3 0 0", "70\n88\nF8\n"),
            "Latin glyphs 13 pixels high do not fit the 10x12 cell"},
        {"too wide", 9, 3, Char('W', 17, "5 3 0 0", "70\n88\nF8\n"),
            "Latin glyph U+0057 is 17 pixels wide, not 1 to 16"},
        {"past its width", 9, 3, Char('x', 6, "5 3 2 0", "70\n88\nF8\n"),
            "Latin glyph U+0078 reaches outside its 6x12 box"},
        {"above the cell", 9, 3, Char('!', 6, "1 2 0 8", "80\n80\n"),
            "Latin glyph U+0021 reaches outside its 6x12 box"},
    };
    for (const Case& c : cases) {
        const testsupport::ScratchDir dir;
        const std::string path = WriteBdf(dir, c.ascent, c.descent, c.glyph);
        Typeface typeface(Font {{10, 12}, {}});
        try {
            typeface.AddLatin(hangul::ReadBitmapFont(path), path);
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const hangul::Failure& failure) {
            EXPECT_EQ(std::string(failure.what()), c.message) << c.label;
            EXPECT_EQ(failure.File(), path) << c.label;
        }
    }
}

} // namespace
