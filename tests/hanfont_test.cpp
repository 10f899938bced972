// SPDX-License-Identifier: MIT
// End-to-end tests of hanfont: BDF and OpenType exports read back by
// FreeType (the BDF also through bdftopcf), checked by fontTools and
// fontconfig; text against compositions made here from the layout's tables;
// PNG sheets read back with libpng; and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <png.h>
#include <sstream>
#include <string>
#include <vector>

#include "hangul/layout.hpp"
#include "hangul/typeface.hpp"
#include "support.hpp"
#include "support_freetype.hpp"
#include "support_png.hpp"

using namespace testsupport;

namespace {

const std::string Bdftopcf = "/usr/bin/bdftopcf";
const std::string Pcf2bdf = "/usr/bin/pcf2bdf";
const std::string FcQuery = "/usr/bin/fc-query";
const std::string FcValidate = "/usr/bin/fc-validate";
const std::string Python = "/usr/bin/python3";
const std::string PangoView = "/usr/bin/pango-view";
const std::string MiscFixed6x12 = "/usr/share/fonts/X11/misc/6x12.pcf.gz";

using Rows = testsupport::GlyphRows; // column 0 at bit 15

// The glyphs of a .hex font, 8 columns wide, by code point.
std::map<char32_t, RenderedGlyph> HexGlyphs(const std::string& path)
{
    std::map<char32_t, RenderedGlyph> glyphs;
    const Bytes data = ReadFile(path);
    std::istringstream lines(std::string(data.begin(), data.end()));
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        RenderedGlyph glyph {8, {}};
        for (std::size_t r = 0; r < 16; ++r) {
            glyph.rows.push_back(
                static_cast<std::uint16_t>(std::stoul(line.substr(colon + 1 + 2 * r, 2), nullptr, 16) << 8));
        }
        glyphs[static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16))] = glyph;
    }
    return glyphs;
}

class HanfontTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string full = testsupport::SampleAt(dir, 16, 16);

    std::string Reduced(int width, int height) { return testsupport::SampleAt(dir, width, height); }
};

#ifdef _WIN32
// Debian has no FreeType for Windows: the fonts the Windows hanfont exports
// are compared with the Linux ones byte for byte (windows-same-output.sh).
TEST(ExportTest, BdfReadByFreeTypeAndThroughBdftopcfHoldsEveryGlyph)
{
    GTEST_SKIP() << "needs FreeType and bdftopcf, which this Windows build does not have";
}

TEST(ExportTest, OtbRenderedByFreeTypeHoldsTheBdfsGlyphs)
{
    GTEST_SKIP() << "needs FreeType, which this Windows build does not have";
}
#else
// An export case: a font of one size, maybe with Latin glyphs.
struct ExportCase {
    std::string label;
    std::string font;
    std::vector<std::string> args; // --size and --latin
    int width;
    int height;
    std::map<char32_t, RenderedGlyph> latin; // what the Latin font holds for U+0020-U+007E
};

// Every glyph an export of the case must hold: the syllables composed from
// the font file's cells, the jamo as the library draws them, the space (or
// the Latin glyphs) and the hollow box as U+FFFD.
std::map<char32_t, RenderedGlyph> ExpectedGlyphs(const ExportCase& c, const Cells& cells)
{
    std::map<char32_t, RenderedGlyph> glyphs;
    for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp) {
        glyphs[cp] = {c.width, Compose(cells, cp)};
    }
    hangul::Font font;
    font.size = {c.width, c.height};
    for (std::size_t i = 0; i < cells.cells.size(); ++i) {
        std::copy(cells.cells[i].begin(), cells.cells[i].end(), font.cells[i].begin());
    }
    const hangul::Typeface typeface(font);
    for (char32_t cp = 0x3131; cp <= 0x3163; ++cp) {
        const hangul::Rows rows = typeface.GlyphOf(cp).rows;
        glyphs[cp] = {c.width, Rows(rows.begin(), rows.begin() + c.height)};
    }
    glyphs[U' '] = {c.width, Rows(static_cast<std::size_t>(c.height), 0)};
    for (const auto& [cp, glyph] : c.latin) {
        if (cp >= 0x20 && cp <= 0x7E) {
            glyphs[cp] = glyph;
        }
    }
    Rows box(static_cast<std::size_t>(c.height), static_cast<std::uint16_t>(0x8000 | 0x8000 >> (c.width - 1)));
    box.front() = box.back() = static_cast<std::uint16_t>(0xFFFF << (16 - c.width));
    glyphs[0xFFFD] = {c.width, box};
    return glyphs;
}

// How many glyphs differ from what is expected, naming the first.
std::string Differences(const std::map<char32_t, RenderedGlyph>& got, const std::map<char32_t, RenderedGlyph>& wanted)
{
    int differing = 0;
    std::string first;
    for (const auto& [cp, glyph] : wanted) {
        const auto found = got.find(cp);
        if (found == got.end() || !(found->second == glyph)) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
            first = first.empty() ? name : first;
            ++differing;
        }
    }
    if (got.size() != wanted.size()) {
        return std::to_string(got.size()) + " glyphs, " + std::to_string(wanted.size()) + " expected";
    }
    return differing == 0 ? "" : std::to_string(differing) + " glyphs differ, the first " + first;
}

class ExportTest : public HanfontTest {
protected:
    std::vector<ExportCase> Cases()
    {
        std::vector<ExportCase> cases = {
            {"full-size", full, {}, 16, 16, {}},
            {"IYAGI with Unifont ASCII", Sample, {"--latin", SampleAscii}, 16, 16, HexGlyphs(SampleAscii)},
            {"10x12", Reduced(10, 12), {"--size", "10x12"}, 10, 12, {}},
            {"8x14", Reduced(8, 14), {"-s", "8x14"}, 8, 14, {}},
        };
        // misc-fixed 6x12 (ascent 10, descent 2) as BDF beside the 10x12 cell.
        const std::string bdf = dir.Path("6x12.bdf");
        if (testsupport::Exists(MiscFixed6x12) && testsupport::Exists(Pcf2bdf)
            && RunProgram("/bin/sh", {"-c", "gzip -dc " + MiscFixed6x12 + " > " + dir.Path("6x12.pcf")}).status == 0
            && RunProgram(Pcf2bdf, {"-o", bdf, dir.Path("6x12.pcf")}).status == 0) {
            cases.push_back({"10x12 with misc-fixed 6x12", Reduced(10, 12), {"--size", "10x12", "--latin", bdf}, 10, 12,
                testsupport::RenderWithFreeType(MiscFixed6x12).glyphs});
        }
        return cases;
    }

    Cells CellsOf(const ExportCase& c) { return ReadCells(c.font == Sample ? full : c.font, c.width, c.height); }

    std::string Export(const ExportCase& c, const std::string& format)
    {
        const std::string path = dir.Path(
            std::to_string(c.width) + "x" + std::to_string(c.height) + (c.latin.empty() ? "" : "latin") + "." + format);
        std::vector<std::string> args = {format, c.font, "-o", path};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = RunProgram(Hanfont, args);
        EXPECT_EQ(run.status, 0) << c.label << ": " << run.err;
        EXPECT_EQ(run.out + run.err, "") << c.label;
        return path;
    }
};

TEST_F(ExportTest, BdfReadByFreeTypeAndThroughBdftopcfHoldsEveryGlyph)
{
    for (const ExportCase& c : Cases()) {
        const auto wanted = ExpectedGlyphs(c, CellsOf(c));
        const std::string bdf = Export(c, "bdf");
        std::vector<std::string> readable = {bdf};
        if (testsupport::Exists(Bdftopcf)) {
            const std::string pcf = bdf + ".pcf";
            const auto converted = RunProgram(Bdftopcf, {"-o", pcf, bdf});
            ASSERT_EQ(converted.status, 0) << c.label << ": " << converted.err;
            readable.push_back(pcf);
        }
        for (const std::string& path : readable) {
            const auto font = testsupport::RenderWithFreeType(path);
            ASSERT_EQ(font.error, "") << c.label << ": " << path;
            EXPECT_EQ(font.pixelHeight, c.height) << c.label;
            // From AVERAGE_WIDTH: the Latin glyphs are too few to move it off the cell width.
            EXPECT_EQ(font.strikeWidth, c.width) << c.label;
            EXPECT_EQ(font.ascent + font.descent, c.height) << c.label;
            EXPECT_EQ(Differences(font.glyphs, wanted), "") << c.label << ": " << path;
        }
    }
}

TEST_F(ExportTest, OtbRenderedByFreeTypeHoldsTheBdfsGlyphs)
{
    for (const ExportCase& c : Cases()) {
        const auto otb = testsupport::RenderWithFreeType(Export(c, "otb"));
        ASSERT_EQ(otb.error, "") << c.label;
        EXPECT_FALSE(otb.scalable) << c.label;
        EXPECT_EQ(otb.pixelHeight, c.height) << c.label;
        EXPECT_EQ(otb.strikeWidth, c.width) << c.label;
        EXPECT_EQ(otb.ascent + otb.descent, c.height) << c.label;
        EXPECT_EQ(Differences(otb.glyphs, ExpectedGlyphs(c, CellsOf(c))), "") << c.label;
        const auto bdf = testsupport::RenderWithFreeType(Export(c, "bdf"));
        EXPECT_EQ(Differences(otb.glyphs, bdf.glyphs), "") << c.label;
        EXPECT_EQ(otb.ascent, bdf.ascent) << c.label;
        EXPECT_EQ(otb.family, bdf.family) << c.label;
    }
}
#endif

TEST_F(HanfontTest, PangoDrawsTextWithTheOtbAsHanfontDoes)
{
    if (testsupport::OnWindows) {
        GTEST_SKIP() << "pango-view is a Linux program, which a Windows program cannot run";
    }
    if (!testsupport::Exists(PangoView)) {
        GTEST_SKIP() << "pango-view is not installed (Debian package pango1.0-tools)";
    }
    // fontconfig that knows only this font, bitmap fonts allowed.
    std::filesystem::create_directories(dir.Path("fonts"));
    const std::string otb = dir.Path("fonts/hanfont.otb");
    ASSERT_EQ(
        RunProgram(Hanfont, {"otb", full, "--latin", SampleAscii, "--family", "HanfontTest", "-o", otb}).status, 0);
    const std::string config = dir.Path("fonts.conf");
    const std::string xml = "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" + dir.Path("fonts") + "</dir>\n<cachedir>"
        + dir.Path("cache") + "</cachedir>\n<selectfont><acceptfont><pattern><patelt name=\"family\">"
        + "<string>HanfontTest</string></patelt></pattern></acceptfont></selectfont>\n</fontconfig>\n";
    WriteFile(config, Bytes(xml.begin(), xml.end()));

    const std::string text = "온도 23.5 C, ㅋㅋ";
    const std::string png = dir.Path("pango.png");
    const auto drawn = RunProgram("/usr/bin/env",
        {"FONTCONFIG_FILE=" + config, PangoView, "--no-display", "--font=HanfontTest 16px", "--dpi=72",
            "--antialias=none", "--hinting=none", "--margin=0", "--text=" + text, "--output=" + png});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const GrayPicture picture = ReadGray(png);
    std::string pango;
    for (int y = 0; y < static_cast<int>(picture.height); ++y) {
        for (int x = 0; x < static_cast<int>(picture.width); ++x) {
            pango += picture.At(x, y) < 128 ? '#' : '.';
        }
        pango += '\n';
    }
    const auto own = RunProgram(Hanfont, {"text", full, "--latin", SampleAscii, "--ascii", text});
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(pango, own.out);
}

// The header of a BDF file up to its first glyph: each keyword's value, and
// the properties as they were counted.
struct BdfHead {
    std::map<std::string, std::string> values;
    int declaredProperties = -1;
    int properties = 0;
};

BdfHead ReadBdfHead(const std::string& path)
{
    const Bytes data = ReadFile(path);
    std::istringstream lines(std::string(data.begin(), data.end()));
    BdfHead head;
    bool inProperties = false;
    for (std::string line; std::getline(lines, line) && line.rfind("ENDCHAR", 0) != 0;) {
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "STARTPROPERTIES") {
            head.declaredProperties = std::stoi(value);
            inProperties = true;
        } else if (key == "ENDPROPERTIES") {
            inProperties = false;
        } else {
            head.properties += inProperties ? 1 : 0;
            head.values.emplace(key, value); // the first: the font's, not a glyph's
        }
    }
    return head;
}

TEST_F(HanfontTest, BdfPropertiesDescribeTheGlyphs)
{
    struct Case {
        std::string label;
        std::vector<std::string> args;
        std::map<std::string, std::string> wanted;
    };
    const std::vector<Case> cases = {
        // 11,225 glyphs all 10 wide: one spacing, the mean 10.0; the family
        // from the file name; descent 12 / 8 = 1; SWIDTH 1000 * 10 / 12 = 833.
        {"10x12, one width", {Reduced(10, 12), "--size", "10x12"},
            {{"FAMILY_NAME", "\"sample10x12\""}, {"PIXEL_SIZE", "12"}, {"POINT_SIZE", "120"}, {"SPACING", "\"C\""},
                {"AVERAGE_WIDTH", "100"}, {"FONT_ASCENT", "11"}, {"FONT_DESCENT", "1"},
                {"FONTBOUNDINGBOX", "10 12 0 -1"}, {"CHARS", "11225"}, {"DEFAULT_CHAR", "65533"}, {"SWIDTH", "833 0"},
                {"DWIDTH", "10 0"}}},
        // 95 Latin glyphs 8 wide and 11,224 glyphs 16 wide: 1,803,440 / 11,319
        // tenths is 159.3; Unifont's descent is 2; quotes in a value doubled;
        // the space is Unifont's, 8 wide.
        {"16x16 with Latin",
            {Sample, "--latin", SampleAscii, "--family", "Unifont Hangul", "--copyright", "(c) \"them\""},
            {{"FAMILY_NAME", "\"Unifont Hangul\""}, {"PIXEL_SIZE", "16"}, {"POINT_SIZE", "160"}, {"SPACING", "\"P\""},
                {"AVERAGE_WIDTH", "159"}, {"FONT_ASCENT", "14"}, {"FONT_DESCENT", "2"},
                {"FONTBOUNDINGBOX", "16 16 0 -2"}, {"CHARS", "11319"}, {"COPYRIGHT", "\"(c) \"\"them\"\"\""},
                {"NOTICE", "\"(c) \"\"them\"\"\""}, {"SWIDTH", "500 0"}, {"DWIDTH", "8 0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string bdf = dir.Path("font.bdf");
        std::vector<std::string> args = {"bdf"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", bdf});
        const auto run = RunProgram(Hanfont, args);
        ASSERT_EQ(run.status, 0) << run.err;
        const BdfHead head = ReadBdfHead(bdf);
        EXPECT_EQ(head.values.at("STARTFONT"), "2.1");
        EXPECT_EQ(head.declaredProperties, head.properties);
        for (const auto& [key, value] : c.wanted) {
            EXPECT_EQ(head.values.count(key) ? head.values.at(key) : "(none)", value) << key;
        }
        // The XLFD name says what the properties say.
        const auto unquoted = [&](const std::string& key) {
            const std::string& value = head.values.at(key);
            return value.substr(1, value.size() - 2);
        };
        const std::string pixels = head.values.at("PIXEL_SIZE");
        EXPECT_EQ(head.values.at("FONT"),
            "-hanfont-" + unquoted("FAMILY_NAME") + "-Medium-R-Normal--" + pixels + "-" + head.values.at("POINT_SIZE")
                + "-72-72-" + unquoted("SPACING") + "-" + head.values.at("AVERAGE_WIDTH") + "-ISO10646-1");
        EXPECT_EQ(head.values.at("SIZE"), pixels + " 72 72");
    }

    // The default character last: a hollow box the cell's size.
    const std::string oneWidth = dir.Path("one.bdf");
    ASSERT_EQ(RunProgram(Hanfont, {"bdf", Reduced(10, 12), "--size", "10x12", "-o", oneWidth}).status, 0);
    const Bytes bytes = ReadFile(oneWidth);
    const std::string box
        = "STARTCHAR uniFFFD\nENCODING 65533\nSWIDTH 833 0\nDWIDTH 10 0\nBBX 10 12 0 -1\nBITMAP\n"
          "FFC0\n8040\n8040\n8040\n8040\n8040\n8040\n8040\n8040\n8040\n8040\nFFC0\nENDCHAR\nENDFONT\n";
    EXPECT_EQ(std::string(bytes.end() - static_cast<long>(box.size()), bytes.end()), box);
}

TEST_F(HanfontTest, OtbPassesFontToolsAndFontconfig)
{
    if (testsupport::OnWindows) {
        GTEST_SKIP() << "fontTools and fontconfig are Linux programs here, which a Windows program cannot run";
    }
    const std::string otb = dir.Path("unifont.otb");
    const std::string notice = "Glyphs from GNU Unifont; GPL-2.0-or-later";
    const auto run = RunProgram(Hanfont,
        {"otb", Sample, "--latin", SampleAscii, "--family", "Unifont Hangul", "--copyright", notice, "-o", otb});
    ASSERT_EQ(run.status, 0) << run.err;
    bool checked = false;
    if (RunProgram(Python, {"-c", "import fontTools"}).status == 0) {
        // Every table decompiled and dumped as ttx does, and the names and counts read back.
        const auto tables = RunProgram(Python,
            {"-c",
                "import sys\n"
                "from fontTools.ttLib import TTFont\n"
                "font = TTFont(sys.argv[1])\n"
                "for tag in sorted(font.keys()):\n"
                "    font[tag]\n"
                "import io\n"
                "font.saveXML(io.StringIO())\n"
                "name = font['name']\n"
                "print(' '.join(sorted(font.keys())))\n"
                "print(name.getDebugName(0), name.getDebugName(1), name.getDebugName(6), sep='|')\n"
                "print(font['maxp'].numGlyphs, len(font['cmap'].getBestCmap()), font['post'].isFixedPitch)\n"
                "os2 = font['OS/2']\n"
                "print(os2.ulUnicodeRange1, hex(os2.ulUnicodeRange2), os2.ulUnicodeRange3, "
                "hex(os2.ulCodePageRange1))\n",
                otb});
        EXPECT_EQ(tables.status, 0) << tables.err;
        // .notdef and 11,319 mapped glyphs, two widths.
        EXPECT_EQ(tables.out,
            "EBDT EBLC GlyphOrder OS/2 cmap head hhea hmtx maxp name post\n" + notice
                + "|Unifont Hangul|UnifontHangul-Regular\n11320 11319 0\n"
                // Basic Latin; Hangul Compatibility Jamo (52) and Syllables (56); Specials (69); Korean Wansung.
                + "1 0x1100000 32 0x80000\n");
        checked = true;
    }
    if (testsupport::Exists(FcQuery) && testsupport::Exists(FcValidate)) {
        // Dual spacing (two widths, one twice the other), the charset exactly
        // the glyphs written.
        const auto query
            = RunProgram(FcQuery, {"-f", "%{family}|%{pixelsize}|%{scalable}|%{spacing}|%{charset}\n", otb});
        EXPECT_EQ(query.status, 0) << query.err;
        EXPECT_EQ(query.out, "Unifont Hangul|16|False|90|20-7e 3131-3163 ac00-d7a3 fffd\n");
        // fontconfig's Korean also wants the archaic jamo U+3165-U+318E,
        // which the layout has no cells for; nothing else is missing.
        const auto korean = RunProgram(FcValidate, {"-v", "-l", "ko", otb});
        std::string missing = otb + ":0 Missing 42 glyph(s) to satisfy the coverage for ko language\n";
        for (unsigned cp = 0x3165; cp <= 0x318E; ++cp) {
            char line[16];
            std::snprintf(line, sizeof line, "  0x%04x\n", cp);
            missing += line;
        }
        EXPECT_EQ(korean.out, missing);
        checked = true;
    }
    if (!checked) {
        GTEST_SKIP() << "neither fontTools (python3-fonttools) nor fc-query (fontconfig) is installed";
    }
}

// '#' and '.' for the pixels of rows, width columns.
std::vector<std::string> AsciiRows(const Rows& rows, int width)
{
    std::vector<std::string> lines;
    for (auto row : rows) {
        std::string line;
        for (int x = 0; x < width; ++x) {
            line += (row & (0x8000 >> x)) != 0 ? '#' : '.';
        }
        lines.push_back(line);
    }
    return lines;
}

TEST_F(HanfontTest, AsciiTextIsTheCompositionOfTheCells)
{
    for (const auto& [width, height] : std::vector<std::pair<int, int>> {{10, 12}, {8, 14}, {16, 16}}) {
        const std::string font = width == 16 ? full : Reduced(width, height);
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const auto outcome = RunProgram(Hanfont, {"text", font, "--size", size, "--ascii", "한글 A\n값"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;

        const Cells cells = ReadCells(font, width, height);
        const std::string blank(static_cast<std::size_t>(width), '.');
        std::vector<std::string> box(
            static_cast<std::size_t>(height), "#" + std::string(static_cast<std::size_t>(width - 2), '.') + "#");
        box.front() = box.back() = std::string(static_cast<std::size_t>(width), '#');
        const auto han = AsciiRows(Compose(cells, U'한'), width);
        const auto geul = AsciiRows(Compose(cells, U'글'), width);
        const auto gap = AsciiRows(Compose(cells, U'값'), width);
        std::string expected;
        for (std::size_t r = 0; r < static_cast<std::size_t>(height); ++r) {
            expected += han[r] + geul[r] + blank + box[r] + "\n";
        }
        // The second line is as wide as the first, background after its glyph.
        for (std::size_t r = 0; r < static_cast<std::size_t>(height); ++r) {
            expected += gap[r] + std::string(static_cast<std::size_t>(3 * width), '.') + "\n";
        }
        EXPECT_EQ(outcome.out, expected) << size;
    }
}

TEST_F(HanfontTest, TextDrawsLatinAtItsOwnWidthAndJamoFromTheCells)
{
    const auto outcome = RunProgram(Hanfont, {"text", full, "--latin", SampleAscii, "--ascii", "온도 23.5 Cㅋ"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const Cells cells = ReadCells(full, 16, 16);
    const auto latin = HexGlyphs(SampleAscii);
    const hangul::Font font = hangul::LoadFont(full, std::nullopt);
    const hangul::Rows khieukh = hangul::Typeface(font).GlyphOf(U'ㅋ').rows;
    const std::vector<std::vector<std::string>> glyphs
        = {AsciiRows(Compose(cells, U'온'), 16), AsciiRows(Compose(cells, U'도'), 16), AsciiRows(latin.at(' ').rows, 8),
            AsciiRows(latin.at('2').rows, 8), AsciiRows(latin.at('3').rows, 8), AsciiRows(latin.at('.').rows, 8),
            AsciiRows(latin.at('5').rows, 8), AsciiRows(latin.at(' ').rows, 8), AsciiRows(latin.at('C').rows, 8),
            AsciiRows(Rows(khieukh.begin(), khieukh.end()), 16)};
    std::string expected;
    for (std::size_t r = 0; r < 16; ++r) {
        for (const auto& glyph : glyphs) {
            expected += glyph[r];
        }
        expected += "\n";
    }
    EXPECT_EQ(outcome.out, expected);
}

TEST_F(HanfontTest, HalfBlockTextPairsPixelRows)
{
    const auto outcome = RunProgram(Hanfont, {"text", Reduced(8, 14), "--size", "8x14", "가"});
    ASSERT_EQ(outcome.status, 0);
    const Rows ga = Compose(ReadCells(Reduced(8, 14), 8, 14), U'가');
    std::string expected;
    for (std::size_t r = 0; r < 14; r += 2) {
        for (int x = 0; x < 8; ++x) {
            const bool top = (ga[r] & (0x8000 >> x)) != 0;
            const bool bottom = (ga[r + 1] & (0x8000 >> x)) != 0;
            expected += top ? (bottom ? "█" : "▀") : (bottom ? "▄" : " ");
        }
        expected += "\n";
    }
    EXPECT_EQ(outcome.out, expected);
}

// Checks that the slot at (left, top) shows rows, scale x scale a pixel,
// and background beyond the glyph's width; returns the ink pixels seen.
int ExpectSlot(const GrayPicture& picture, int left, int top, const Rows& rows, int width, int slotWidth, int scale)
{
    int inked = 0;
    for (int y = 0; y < static_cast<int>(rows.size()) * scale; ++y) {
        for (int x = 0; x < slotWidth * scale; ++x) {
            const bool ink
                = x < width * scale && (rows[static_cast<std::size_t>(y / scale)] & (0x8000 >> (x / scale))) != 0;
            inked += ink ? 1 : 0;
            EXPECT_EQ(picture.At(left + x, top + y) == 0, ink) << x << "," << y;
            if (picture.At(left + x, top + y) == 0 && !ink) {
                return inked;
            }
        }
    }
    return inked;
}

TEST_F(HanfontTest, SheetPngHasOneRowPerSetAndCellsWhereTheyBelong)
{
    const std::string png = dir.Path("sheet.png");
    const auto outcome = RunProgram(Hanfont, {"sheet", Reduced(10, 12), "--size", "10x12", "--scale", "3", "-o", png});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const GrayPicture picture = ReadGray(png);
    const int slotWidth = 10 * 3 + 1;
    const int slotHeight = 12 * 3 + 1;
    // The row names' margin of 8 glyph pixels; above each of the three
    // groups a heading band a cell high with a grid line under it.
    const int margin = 8 * 3;
    ASSERT_EQ(picture.width, static_cast<png_uint_32>(margin + 1 + 28 * slotWidth));
    ASSERT_EQ(picture.height, static_cast<png_uint_32>(3 * slotHeight + 16 * slotHeight));

    // Cell 183 is the second cell of the second vowel set: sheet row 9,
    // under the initial and the vowel headings.
    const Cells cells = ReadCells(Reduced(10, 12), 10, 12);
    const int left = margin + 1 + 1 * slotWidth;
    const int top = 2 * slotHeight + 9 * slotHeight;
    EXPECT_GT(ExpectSlot(picture, left, top, cells.cells[183], 10, 10, 3), 0);
    const std::uint8_t grid = picture.At(margin, slotHeight - 1);
    EXPECT_NE(grid, 0);
    EXPECT_NE(grid, 255);
    EXPECT_EQ(picture.At(left - 1, top + 5), grid);
    EXPECT_EQ(picture.At(left + 5, top - 1), grid);
}

TEST_F(HanfontTest, SheetPngWithLatinAddsItsGlyphs28ARow)
{
    const std::string png = dir.Path("latin.png");
    const auto outcome = RunProgram(Hanfont, {"sheet", full, "--latin", SampleAscii, "--scale", "2", "-o", png});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const GrayPicture picture = ReadGray(png);
    const int slot = 16 * 2 + 1;
    const int margin = 8 * 2;
    // 16 set rows under three heading bands, then 95 Latin glyphs in rows
    // of 28, 28, 28 and 11.
    ASSERT_EQ(picture.width, static_cast<png_uint_32>(margin + 1 + 28 * slot));
    ASSERT_EQ(picture.height, static_cast<png_uint_32>(3 * slot + 20 * slot));
    // 'A' is Latin glyph 33: row 16 + 1, slot 5; drawn 8 wide in a 16-wide slot.
    const auto latin = HexGlyphs(SampleAscii);
    EXPECT_GT(ExpectSlot(picture, margin + 1 + 5 * slot, 3 * slot + 17 * slot, latin.at('A').rows, 8, 16, 2), 0);
    // '~' is the last: row 19, slot 10; after it the slots are unused.
    EXPECT_GT(ExpectSlot(picture, margin + 1 + 10 * slot, 3 * slot + 19 * slot, latin.at('~').rows, 8, 16, 2), 0);
    const std::uint8_t unused = picture.At(margin + 1 + 11 * slot, 3 * slot + 19 * slot);
    EXPECT_NE(unused, picture.At(margin + 1 + 10 * slot, 3 * slot + 19 * slot + 1));
    EXPECT_NE(unused, picture.At(margin, slot - 1));
}

TEST_F(HanfontTest, Refusals)
{
    const std::string reduced = Reduced(10, 12);
    const std::string odd = dir.Path("odd.fnt");
    WriteFile(odd, Bytes(1000, 0));
    const std::string cut = dir.Path("cut.iyg");
    Bytes shortIyagi = ReadFile(Sample);
    shortIyagi.resize(5000);
    WriteFile(cut, shortIyagi);
    const std::string missing = dir.Path("missing.fnt");
    const std::string folder = dir.Path("folder");
    std::filesystem::create_directory(folder);
    const Bytes fullBytes = ReadFile(full);
    const std::string pngNamedFont = dir.Path("font.png");
    WriteFile(pngNamedFont, fullBytes);
    const std::string unwritable = dir.Path("no-such-folder/out.png");
    std::vector<testsupport::Refusal> cases = {
        {{"sheet", reduced},
            "hanfont: length 8640 does not fit a 16x16 font (11520 bytes expected; --size 9x12 to 16x12 would fit): "
                + reduced + "\n"},
        {{"sheet", full, "--size", "8x14"},
            "hanfont: length 11520 does not fit a 8x14 font (5040 bytes expected; --size 9x16 to 16x16 would fit): "
                + full + "\n"},
        {{"text", odd, "가"}, "hanfont: length 1000 does not fit a 16x16 font (11520 bytes expected): " + odd + "\n"},
        {{"sheet", Sample, "--size", "10x12"}, "hanfont: an IYAGI font is 16x16, not 10x12: " + Sample + "\n"},
        {{"sheet", cut}, "hanfont: IYAGI font cut short: length 5000, at least 12928 expected: " + cut + "\n"},
        {{"sheet", missing}, "hanfont: No such file or directory: " + missing + "\n"},
        {{"sheet", folder}, "hanfont: cannot read font (Is a directory): " + folder + "\n"},
        {{"derive", folder, "-o", dir.Path("derived.fnt")},
            "hanfont: cannot read font (Is a directory): " + folder + "\n"},
        {{"sheet", pngNamedFont, "-o", pngNamedFont},
            "hanfont: output and input are the same file: " + pngNamedFont + "\n"},
        {{"bdf", full, "-o", ""}, "hanfont: empty output file name (-o '')\n" + TryHelp("bdf")},
        {{"sheet", full, "--bogus"}, "hanfont: unknown option '--bogus'\n" + TryHelp("sheet")},
        {{"sheet", full, "--bogus=1"}, "hanfont: unknown option '--bogus=1'\n" + TryHelp("sheet")},
        {{"sheet", "-\xC3\xA9", full}, "hanfont: unknown option '-\xC3\xA9'\n" + TryHelp("sheet")},
        {{"text", full, "-\xEA\xB0\x80"},
            "hanfont: unknown option '-\xEA\xB0\x80' (a TEXT that starts with '-' goes after '--')\n"
                + TryHelp("text")},
        {{"sheet", full, "--s", "2"}, "hanfont: ambiguous option '--s'\n" + TryHelp("sheet")},
        {{"text", full, "--ascii=yes", "A"}, "hanfont: option '--ascii' takes no argument\n" + TryHelp("text")},
        {{"sheet", full, "-o"}, "hanfont: option '-o' needs an argument\n" + TryHelp("sheet")},
        {{"sheet", full, "--sc"}, "hanfont: option '--sc' needs an argument\n" + TryHelp("sheet")},
        {{"sheet", full, "--size", "17x4"},
            "hanfont: invalid size '17x4' (WxH, each from 1 to 16)\n" + TryHelp("sheet")},
        {{"sheet", full, "--size", "0x4"}, "hanfont: invalid size '0x4' (WxH, each from 1 to 16)\n" + TryHelp("sheet")},
        {{"sheet", full, "--size", "10"}, "hanfont: invalid size '10' (WxH, each from 1 to 16)\n" + TryHelp("sheet")},
        {{"sheet", full, "--scale", "0"},
            "hanfont: invalid scale '0' (a whole number from 1 to 64)\n" + TryHelp("sheet")},
        {{"bdf", full}, "hanfont: bdf needs -o OUT.bdf\n" + TryHelp("bdf")},
        {{"otb", full, "--latin", SampleAscii}, "hanfont: otb needs -o OUT.otb\n" + TryHelp("otb")},
        {{"otb", full, "--scale", "2", "-o", dir.Path("x.otb")}, "hanfont: otb takes no --scale\n" + TryHelp("otb")},
        {{"text", full, "--family", "X", "가"}, "hanfont: text takes no --family\n" + TryHelp("text")},
        {{"bdf", full, "--family", "a-b", "-o", dir.Path("x.bdf")},
            "hanfont: invalid family 'a-b' (printable ASCII without '\"' and '-')\n" + TryHelp("bdf")},
        {{"otb", full, "--copyright", "two\nlines", "-o", dir.Path("x.otb")},
            "hanfont: invalid copyright text (one line of UTF-8)\n" + TryHelp("otb")},
        {{"text", reduced, "--size", "10x12", "--latin", SampleAscii, "A"},
            "hanfont: Latin glyphs 16 pixels high do not fit the 10x12 cell: " + SampleAscii + "\n"},
        {{"otb", full, "--latin", missing, "-o", dir.Path("x.otb")},
            "hanfont: No such file or directory: " + missing + "\n"},
        {{"convert", full, "--to", "iyagi", "--latin", SampleAscii, "-o", dir.Path("x.iyg")},
            "hanfont: convert takes no --latin\n" + TryHelp("convert")},
        {{"otb", full, "-o", "/dev/full"},
            "hanfont: cannot write OpenType font (No space left on device): /dev/full\n"},
        {{"text", full}, "hanfont: no text given\n" + TryHelp("text")},
        {{"text", full, "\xff"}, "hanfont: text is not valid UTF-8\n"},
        {{"draw", full}, "hanfont: unknown command 'draw'\n" + TryHelp("")},
        {{}, "hanfont: no command given\n" + TryHelp("")},
        {{"bdf", full, "-o", "/dev/full"}, "hanfont: cannot write BDF font (No space left on device): /dev/full\n"},
        {{"sheet", full, "-o", "/dev/full"}, "hanfont: cannot write PNG (No space left on device): /dev/full\n"},
        {{"sheet", full, "-o", unwritable},
            "hanfont: cannot create PNG (No such file or directory): " + unwritable + "\n"},
    };
    // Windows will not open a folder as a file (the read of one says why on
    // POSIX systems).
    if (testsupport::OnWindows) {
        cases.erase(std::remove_if(cases.begin(), cases.end(),
                        [&](const testsupport::Refusal& c) { return c.args.size() > 1 && c.args[1] == folder; }),
            cases.end());
    }
    testsupport::ExpectRefusals(Hanfont, cases);
    EXPECT_FALSE(testsupport::Exists(unwritable));
    EXPECT_FALSE(testsupport::Exists(dir.Path("x.otb")));
    EXPECT_FALSE(testsupport::Exists(dir.Path("x.bdf")));
    EXPECT_EQ(ReadFile(full), fullBytes);
}

TEST_F(HanfontTest, PictureTooLargeIsRefusedBeforeTheOutputIsTouched)
{
    if (testsupport::OnWindows) {
        GTEST_SKIP() << "a Windows command line holds at most 32,767 characters, too few for this TEXT";
    }
    const std::string png = dir.Path("old.png");
    const Bytes old = {'o', 'l', 'd'};
    WriteFile(png, old);
    // 70,000 hollow boxes of 16 x 64 pixels: 71,680,000 pixels, one bit each,
    // in rows of more than 8 MiB.
    const auto outcome = RunProgram(Hanfont, {"text", full, "--scale", "64", "-o", png, std::string(70000, 'A')});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "hanfont: picture of 71680000x1024 pixels is too wide (at most 67108864 pixels): " + png + "\n");
    EXPECT_EQ(ReadFile(png), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 2) << "a file was left behind";
}

TEST_F(HanfontTest, PngWiderThanAMillionPixelsIsWritten)
{
    // 15,626 syllables at the default scale: 1,000,064 pixels, past the
    // million libpng allows by default.
    std::string text;
    for (int i = 0; i < 15626; ++i) {
        text += "\xEA\xB0\x80"; // 가
    }
    const std::string png = dir.Path("wide.png");
    const auto outcome = RunProgram(Hanfont, {"text", full, "-o", png, text});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const Bytes bytes = ReadFile(png);
    ASSERT_GT(bytes.size(), 33U);
    auto be32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3]);
    };
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    EXPECT_EQ(be32(16), 1000064U);
    EXPECT_EQ(be32(20), 64U);
    EXPECT_EQ(bytes[24], 1) << "one bit a pixel";
    EXPECT_EQ(std::string(bytes.end() - 8, bytes.end() - 4), "IEND");
}

// Sets an environment variable (removes it for null) for the programs this
// test runs.
void SetEnv(const char* name, const char* value)
{
#ifdef _WIN32
    ASSERT_EQ(_putenv_s(name, value == nullptr ? "" : value), 0);
#else
    ASSERT_EQ(value == nullptr ? unsetenv(name) : setenv(name, value, 1), 0);
#endif
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : name_(name)
    {
        SetEnv(name, value);
    }
    ~ScopedEnv() { SetEnv(name_, nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
};

TEST_F(HanfontTest, OptionsFollowTheWordsEvenWithPosixlyCorrect)
{
    const Cells cells = ReadCells(full, 16, 16);
    const auto ga = AsciiRows(Compose(cells, U'가'), 16);
    const std::string boxTop(16, '#');
    const std::string boxSide = "#" + std::string(14, '.') + "#";
    std::string dashGa; // '-' has no glyph: a hollow box, then 가
    for (std::size_t r = 0; r < 16; ++r) {
        dashGa += (r == 0 || r == 15 ? boxTop : boxSide) + ga[r] + "\n";
    }
    std::string justGa;
    for (const auto& row : ga) {
        justGa += row + "\n";
    }
    const std::string png = dir.Path("sheet.png");
    for (const char* posixly : {static_cast<const char*>(nullptr), "1"}) {
        const ScopedEnv env("POSIXLY_CORRECT", posixly);
        const std::string label = posixly == nullptr ? "without POSIXLY_CORRECT" : "with POSIXLY_CORRECT";
        const auto after = RunProgram(Hanfont, {"text", full, "가", "--ascii"});
        EXPECT_EQ(after.status, 0) << label << ": " << after.err;
        EXPECT_EQ(after.out, justGa) << label;
        const auto dashed = RunProgram(Hanfont, {"text", "--ascii", full, "--", "-가"});
        EXPECT_EQ(dashed.status, 0) << label << ": " << dashed.err;
        EXPECT_EQ(dashed.out, dashGa) << label;
        const auto sheet = RunProgram(Hanfont, {"sheet", full, "--scale", "1", "-o", png});
        EXPECT_EQ(sheet.status, 0) << label << ": " << sheet.err;
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_NE(png_image_begin_read_from_file(&image, png.c_str()), 0) << label << ": " << image.message;
        EXPECT_EQ(image.width, 8U + 1 + 28 * 17) << label;
        EXPECT_EQ(image.height, 3U * 17 + 16 * 17) << label;
        png_image_free(&image);
    }
}

TEST_F(HanfontTest, SheetInTheTerminalTakesAHugeColumnsAsTheWidestTerminal)
{
    const std::string font = Reduced(8, 14);
    const Cells cells = ReadCells(font, 8, 14);
    // With 65535 columns every set fits on one line: its cells, 8 pixels wide
    // and one blank column apart, in half blocks.
    std::string expected;
    const char* names[] = {"initial", "vowel", "final"};
    for (std::size_t g = 0; g < hangul::Groups.size(); ++g) {
        const auto& group = hangul::Groups[g];
        for (int set = 0; set < group.sets; ++set) {
            const int first = hangul::FirstCellOfSet(group, set);
            expected += std::string(names[g]) + " set " + std::to_string(set) + ": cells " + std::to_string(first) + "-"
                + std::to_string(first + group.cellsPerSet - 1) + "\n";
            for (std::size_t r = 0; r < 14; r += 2) {
                for (int k = 0; k < group.cellsPerSet; ++k) {
                    const Rows& cell = cells.cells[static_cast<std::size_t>(first + k)];
                    expected += k > 0 ? " " : "";
                    for (int x = 0; x < 8; ++x) {
                        const bool top = (cell[r] & (0x8000 >> x)) != 0;
                        const bool bottom = (cell[r + 1] & (0x8000 >> x)) != 0;
                        expected += top ? (bottom ? "█" : "▀") : (bottom ? "▄" : " ");
                    }
                }
                expected += "\n";
            }
        }
    }
    for (const char* columns : {"2147483647", "99999999999999999999999", "65535"}) {
        const ScopedEnv env("COLUMNS", columns);
        const auto outcome = RunProgram(Hanfont, {"sheet", font, "--size", "8x14"});
        EXPECT_EQ(outcome.status, 0) << columns << ": " << outcome.err;
        EXPECT_EQ(outcome.out, expected) << columns;
    }
}

TEST_F(HanfontTest, HelpAndVersion)
{
    const auto help = RunProgram(Hanfont, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: hanfont sheet FONT", 0), 0U);
    EXPECT_EQ(help.err, "");
    const auto version = RunProgram(Hanfont, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("hanfont ") + HANFONT_VERSION + "\n");
}

} // namespace
