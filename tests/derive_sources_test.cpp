// SPDX-License-Identifier: MIT
// hanfont derive from fonts FreeType reads (a PCF made by bdftopcf, a tiny
// TrueType made by fontTools, Debian's Nanum and Baekmuk), the weights, the
// list of the worst syllables, the source's licence carried into exports,
// and the refusals, extreme numbers among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hangul/font.hpp"
#include "hangul/layout.hpp"
#include "support.hpp"

using namespace testsupport;

namespace {

const std::string Python = "/usr/bin/python3";

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

bool HasFontTools()
{
    return !testsupport::OnWindows && Exists(Python) && RunProgram(Python, {"-c", "import fontTools"}).status == 0;
}

// A .hex line: code point and 16 rows of 16 pixels.
std::string HexLine(char32_t codePoint, const hangul::Rows& rows)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X:", static_cast<unsigned>(codePoint));
    std::string line = text;
    for (std::uint16_t row : rows) {
        std::snprintf(text, sizeof text, "%04X", row);
        line += text;
    }
    return line + "\n";
}

// 나 and 더 have a bar that 다 and 너 lack. ㄴ and ㄷ share the initial
// set, ㅏ and ㅓ the vowel set, so the bar can be had by ㄴ (then 너 gets it
// too), ㄷ (다), ㅏ (다) or ㅓ (너): the best cells draw it wrongly in one
// of 다 and 너, the one that weighs less. A bar of 4 pixels is no speck.
constexpr std::uint16_t Bar = 0x0F00;
constexpr int BarRow = 7;

std::string BarFont()
{
    hangul::Rows bar {};
    bar[BarRow] = Bar;
    return HexLine(U'나', bar) + HexLine(U'다', {}) + HexLine(U'너', {}) + HexLine(U'더', bar);
}

bool HasBar(const hangul::Font& font, char32_t codePoint)
{
    hangul::Rows bar {};
    bar[BarRow] = Bar;
    const hangul::Rows glyph = hangul::GlyphOf(font, codePoint);
    EXPECT_TRUE(glyph == bar || glyph == hangul::Rows {}) << "U+" << std::hex << codePoint;
    return glyph == bar;
}

TEST(DeriveWeights, TheHeavierSyllableIsComposedRight)
{
    struct Case {
        const char* weights; // syllables not listed weigh 1
        std::vector<char32_t> barred; // the syllables composed with the bar
        const char* exact;
    };
    const Case cases[] = {
        {"나 20\n더 20\n너 10\n다 1\n", {U'나', U'다', U'더'}, "exact: 3 (75.0%)\n"},
        {"나 20\n더 20\n다 10\n너 1\n", {U'나', U'너', U'더'}, "exact: 3 (75.0%)\n"},
        {"# a comment, then a blank line\n\n나 20\r\n 더\t20 \n다 7\n너 2\n", {U'나', U'너', U'더'},
            "exact: 3 (75.0%)\n"},
        {"나 20\n더 20\n다 0\n", {U'나', U'다', U'더'}, "exact: 3 (75.0%)\n"},
        // Any bar wrongs 10 in 다 or 너; leaving it out wrongs only 나 and 더, 1 each.
        {"다 10\n너 10\n", {}, "exact: 2 (50.0%)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weights);
        ScratchDir dir;
        WriteFile(dir.Path("bars.hex"), AsBytes(BarFont()));
        WriteFile(dir.Path("weights.txt"), AsBytes(c.weights));
        const std::string out = dir.Path("bars.fnt");
        const auto run = RunProgram(
            Hanfont, {"derive", dir.Path("bars.hex"), "--weights", dir.Path("weights.txt"), "-o", out, "--report"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.exact), std::string::npos) << run.out;
        const hangul::Font font = hangul::LoadFont(out, std::nullopt);
        for (char32_t syllable : {U'나', U'다', U'너', U'더'}) {
            const bool barred = std::find(c.barred.begin(), c.barred.end(), syllable) != c.barred.end();
            EXPECT_EQ(HasBar(font, syllable), barred) << "U+" << std::hex << static_cast<unsigned>(syllable);
        }
    }
}

// The cell names derive prints, from the layout's numbering: initial cell
// 20 x set + jamo, vowel 160 + 22 x set + jamo (fill cells are jamo 0).
std::string InitialAndVowel(int initial, int vowel)
{
    return "initial " + std::to_string(initial) + " of set 0 (cell " + std::to_string(initial) + "), vowel "
        + std::to_string(vowel) + " of set 1 (cell " + std::to_string(160 + 22 + vowel) + ")";
}

TEST(DeriveWorst, ListsTheSyllablesByWrongPixelsTimesWeightThenByCode)
{
    ScratchDir dir;
    WriteFile(dir.Path("bars.hex"), AsBytes(BarFont()));
    WriteFile(dir.Path("weights.txt"), AsBytes("나 20\n더 20\n너 10\n다 5\n"));
    const auto run = RunProgram(Hanfont, {"derive", dir.Path("bars.hex"), "--weights", dir.Path("weights.txt"), "-o",
                                             dir.Path("bars.fnt"), "--worst", "4"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The bar is drawn, and wrongly in 다 (4 pixels of weight 5, against
    // 너's 10); the others are exact and follow in code point order (나
    // U+B098, 너 U+B108, 더 U+B354).
    EXPECT_EQ(run.out,
        "U+B2E4 다: 4 pixels wrong, weight 5: " + InitialAndVowel(4, 1) + "\n"
        "U+B098 나: 0 pixels wrong, weight 20: " + InitialAndVowel(3, 1) + "\n"
        "U+B108 너: 0 pixels wrong, weight 10: " + InitialAndVowel(3, 5) + "\n"
        "U+B354 더: 0 pixels wrong, weight 20: " + InitialAndVowel(4, 5) + "\n");

    const auto two = RunProgram(Hanfont, {"derive", dir.Path("bars.hex"), "--weights", dir.Path("weights.txt"), "-o",
                                             dir.Path("bars.fnt"), "--worst", "2", "--worst-png", dir.Path("w.png")});
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(std::count(two.out.begin(), two.out.end(), '\n'), 2);
    const Bytes png = ReadFile(dir.Path("w.png"));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(AsText(Bytes(png.begin() + 1, png.begin() + 4)), "PNG");
}

// A BDF with a copyright and a notice; its syllables are the sample's 가 각.
std::string NoticeBdf()
{
    const hangul::Font sample = hangul::LoadFont(Sample, std::nullopt);
    std::string bdf = "STARTFONT 2.1\nFONT -test-notice-medium-r-normal--16-160-75-75-c-160-iso10646-1\n"
                      "SIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 -2\nSTARTPROPERTIES 4\n"
                      "COPYRIGHT \"(c) 2026 Test \"\"Foundry\"\"\"\nNOTICE \"Free under the OFL\"\n"
                      "FONT_ASCENT 14\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 2\n";
    for (char32_t cp : {U'가', U'각'}) {
        bdf += "STARTCHAR s\nENCODING " + std::to_string(cp) + "\nSWIDTH 1000 0\nDWIDTH 16 0\nBBX 16 16 0 -2\nBITMAP\n";
        for (std::uint16_t row : hangul::GlyphOf(sample, cp)) {
            char text[8];
            std::snprintf(text, sizeof text, "%04X\n", row);
            bdf += text;
        }
        bdf += "ENDCHAR\n";
    }
    return bdf + "ENDFONT\n";
}

std::string Property(const std::string& bdf, const std::string& name)
{
    const std::size_t at = bdf.find("\n" + name + " ");
    return at == std::string::npos ? "" : bdf.substr(at + name.size() + 2, bdf.find('\n', at + 1) - at - name.size() - 2);
}

TEST(DeriveLicence, TheSourcesNoticesArePrintedAndCarriedIntoExports)
{
    ScratchDir dir;
    const std::string font = dir.Path("notice.bdf");
    WriteFile(font, AsBytes(NoticeBdf()));
    const auto run = RunProgram(Hanfont, {"derive", font, "-o", dir.Path("out.bdf"), "--report"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("source licence: (c) 2026 Test \"Foundry\"\nsource licence: Free under the OFL\n"),
        std::string::npos)
        << run.out;
    const std::string bdf = AsText(ReadFile(dir.Path("out.bdf")));
    // BDF doubles a quote inside a string.
    EXPECT_EQ(Property(bdf, "COPYRIGHT"), "\"(c) 2026 Test \"\"Foundry\"\" Free under the OFL\"");
    EXPECT_EQ(Property(bdf, "NOTICE"), Property(bdf, "COPYRIGHT"));
    EXPECT_NE(bdf.find("FONT -hanfont-notice-"), std::string::npos);

    const auto replaced = RunProgram(
        Hanfont, {"derive", font, "-o", dir.Path("mine.bdf"), "--copyright", "Mine", "--family", "Renamed"});
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    const std::string mine = AsText(ReadFile(dir.Path("mine.bdf")));
    EXPECT_EQ(Property(mine, "COPYRIGHT"), "\"Mine\"");
    EXPECT_NE(mine.find("FONT -hanfont-Renamed-"), std::string::npos);

    // The cells alone have no room for it: a full-size font is its cells.
    const auto plain = RunProgram(Hanfont, {"derive", font, "-o", dir.Path("out.fnt")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(ReadFile(dir.Path("out.fnt")).size(), hangul::FontBytes);
}

// A TrueType font of two syllables drawn as rectangles on the pixel grid of
// a 16 px em (100 units a pixel, ascent 14 px), with a hinting program that
// does nothing, and names 0, 13 and 14.
const char* const TinyTrueType = R"(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import ttProgram

def rect(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    if x1 > x0:
        pen.moveTo((x0, y0)); pen.lineTo((x0, y1)); pen.lineTo((x1, y1)); pen.lineTo((x1, y0)); pen.closePath()
    return pen.glyph()

fb = FontBuilder(1600, isTTF=True)
names = [".notdef", "ga", "na"]
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0xAC00: "ga", 0xB098: "na"})
fb.setupGlyf({".notdef": rect(0, 0, 0, 0), "ga": rect(200, 0, 600, 1200), "na": rect(800, 600, 1400, 1000)})
fb.setupHorizontalMetrics({".notdef": (1600, 0), "ga": (1600, 200), "na": (1600, 800)})
fb.setupHorizontalHeader(ascent=1400, descent=-200)
fb.setupNameTable({"familyName": "Tiny", "styleName": "Regular", "copyright": "Copyright 2026 Tiny Type",
                   "licenseDescription": "Licensed under the Tiny Licence",
                   "licenseInfoURL": "https://example.org/tiny"})
fb.setupOS2(sTypoAscender=1400, sTypoDescender=-200, usWinAscent=1400, usWinDescent=200)
fb.setupPost()
prep = newTable("prep")
prep.program = ttProgram.Program()
prep.program.fromBytecode(b"\xb0\x00\x21")  # PUSHB 0, POP
fb.font["prep"] = prep
fb.save(sys.argv[1])
)";

TEST(DeriveFreeType, ATinyTrueTypeLandsOnTheCellByItsAscentAndCarriesItsNames)
{
    if (!HasFontTools()) {
        GTEST_SKIP() << "needs python3-fonttools (and FreeType, which the Windows build lacks)";
    }
    ScratchDir dir;
    const std::string script = dir.Path("tiny.py");
    const std::string ttf = dir.Path("tiny.ttf");
    WriteFile(script, AsBytes(TinyTrueType));
    ASSERT_EQ(RunProgram(Python, {script, ttf}).status, 0);

    const std::string out = dir.Path("tiny.fnt");
    const auto run = RunProgram(Hanfont, {"derive", ttf, "-o", out, "--report"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("cell size: 16x16\nsyllables present: 2 of 11172\nexact: 2 (100.0%)\n", 0), 0u)
        << run.out;
    EXPECT_NE(run.out.find("source licence: Copyright 2026 Tiny Type\nsource licence: Licensed under the Tiny "
                           "Licence\nsource licence: https://example.org/tiny\n"),
        std::string::npos);
    // 가: columns 2-5, rows 2-13 (y 0-1200 under a baseline 14 rows down);
    // 나: columns 8-13, rows 4-7 (y 600-1000).
    hangul::Rows ga {};
    hangul::Rows na {};
    for (int r = 2; r <= 13; ++r) {
        ga[static_cast<std::size_t>(r)] = 0x3C00;
    }
    for (int r = 4; r <= 7; ++r) {
        na[static_cast<std::size_t>(r)] = 0x00FC;
    }
    const hangul::Font font = hangul::LoadFont(out, std::nullopt);
    EXPECT_EQ(hangul::GlyphOf(font, U'가'), ga);
    EXPECT_EQ(hangul::GlyphOf(font, U'나'), na);

    // Exported as OpenType, the names go into its copyright name, as
    // fontTools reads it.
    const std::string otb = dir.Path("tiny.otb");
    ASSERT_EQ(RunProgram(Hanfont, {"derive", ttf, "-o", otb}).status, 0);
    const auto names = RunProgram(Python,
        {"-c", "import sys; from fontTools.ttLib import TTFont; print(TTFont(sys.argv[1])['name'].getDebugName(0))", otb});
    ASSERT_EQ(names.status, 0) << names.err;
    EXPECT_EQ(names.out, "Copyright 2026 Tiny Type Licensed under the Tiny Licence https://example.org/tiny\n");

    // At 8 px the same rectangles are half as large.
    const auto small = RunProgram(Hanfont, {"derive", ttf, "--pixel-size", "8", "-o", dir.Path("small.fnt"), "--report"});
    ASSERT_EQ(small.status, 0) << small.err;
    EXPECT_EQ(small.out.rfind("cell size: 8x8\n", 0), 0u) << small.out;
}

TEST(DeriveFreeType, PcfFromBdftopcfAndOtbDeriveAsTheirBdf)
{
    const std::string bdftopcf = "/usr/bin/bdftopcf";
    if (testsupport::OnWindows || !Exists(bdftopcf)) {
        GTEST_SKIP() << "needs bdftopcf (xfonts-utils) and FreeType, which the Windows build lacks";
    }
    ScratchDir dir;
    const std::string bdf = dir.Path("sample.bdf");
    ASSERT_EQ(RunProgram(Hanfont, {"bdf", Sample, "-o", bdf}).status, 0);
    const std::string pcf = dir.Path("sample.pcf");
    ASSERT_EQ(RunProgram(bdftopcf, {"-o", pcf, bdf}).status, 0);
    const std::string gz = dir.Path("sample.pcf.gz");
    const auto packed = RunProgram("/bin/gzip", {"-c", pcf});
    ASSERT_EQ(packed.status, 0);
    WriteFile(gz, AsBytes(packed.out));
    const std::string otb = dir.Path("sample.otb");
    ASSERT_EQ(RunProgram(Hanfont, {"otb", Sample, "-o", otb}).status, 0);

    ASSERT_EQ(RunProgram(Hanfont, {"derive", bdf, "-o", dir.Path("from-bdf.fnt")}).status, 0);
    const Bytes fromBdf = ReadFile(dir.Path("from-bdf.fnt"));
    for (const std::string& font : {pcf, gz, otb}) {
        SCOPED_TRACE(font);
        const auto run = RunProgram(Hanfont, {"derive", font, "-o", dir.Path("from-pcf.fnt"), "--report"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("cell size: 16x16\nsyllables present: 11172 of 11172\nexact: 11172 (100.0%)\n", 0), 0u);
        EXPECT_EQ(ReadFile(dir.Path("from-pcf.fnt")), fromBdf);
    }
    // And as the Latin font of another command.
    const auto latin = RunProgram(Hanfont, {"text", Sample, "--latin", gz, "--ascii", "A"});
    EXPECT_EQ(latin.status, 0) << latin.err;
}

TEST(DeriveFreeType, DebianFontsDerive)
{
    struct Case {
        const char* font;
        const char* report; // the start of what --report prints
        const char* licence; // the name 0 or COPYRIGHT of the font, as fontTools or pcf2bdf show it
    };
    const Case cases[] = {
        {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", "syllables present: 11172 of 11172\n",
            "source licence: Copyright \u00A9 2011 NHN Corporation. All rights reserved."},
        {"/usr/share/fonts/X11/75dpi/gulim12.pcf.gz", "cell size: 12x12\nsyllables present: 2350 of 11172\n",
            "source licence: made by Won-kyu Park"},
    };
    int derived = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        if (testsupport::OnWindows || !Exists(c.font)) {
            continue;
        }
        ++derived;
        ScratchDir dir;
        const auto run = RunProgram(Hanfont, {"derive", c.font, "-o", dir.Path("out.fnt"), "--to", "reduced", "--report"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.report), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.licence), std::string::npos) << run.out;
    }
    if (derived == 0) {
        GTEST_SKIP() << "needs fonts-nanum or xfonts-baekmuk, and FreeType, which the Windows build lacks";
    }
}

// A BDF of one syllable (and one Latin letter) with this BBX and these
// properties.
std::string OneGlyphBdf(const std::string& bbx, const std::string& properties = "FONT_ASCENT 14\nFONT_DESCENT 2\n")
{
    return "STARTFONT 2.1\nFONT -t-t-medium-r-normal--16-160-75-75-c-160-iso10646-1\nFONTBOUNDINGBOX 16 16 0 -2\n"
           "STARTPROPERTIES 2\n"
        + properties + "ENDPROPERTIES\nCHARS 2\nSTARTCHAR a\nENCODING 65\nDWIDTH 8 0\nBBX " + bbx
        + "\nBITMAP\n80\nENDCHAR\nSTARTCHAR ga\nENCODING 44032\nDWIDTH 16 0\nBBX " + bbx + "\nBITMAP\n80\nENDCHAR\nENDFONT\n";
}

TEST(DeriveRefusals, ExtremeNumbersAndBadOptionsAreRefusedClearly)
{
    struct Case {
        const char* name;
        std::string font; // the font file's text
        std::vector<std::string> args; // after the command; FONT and OUT stand for the files
        std::string message; // what stands after "hanfont: ", before ": FILE" when file is set
        bool namesFont;
    };
    const std::string range = " is out of range (at most 16384 pixels either way)";
    const Case cases[] = {
        {"y offset past int", OneGlyphBdf("1 1 0 2147483648"), {"derive", "FONT", "-o", "OUT"},
            "line 12: not a number: 2147483648", true},
        {"y offset at int's limit", OneGlyphBdf("1 1 0 2147483647"), {"derive", "FONT", "-o", "OUT"},
            "line 12: BBX 2147483647" + range, true},
        {"y offset just past the limit", OneGlyphBdf("1 1 0 16385"), {"derive", "FONT", "-o", "OUT"},
            "line 12: BBX 16385" + range, true},
        {"x offset most negative", OneGlyphBdf("1 1 -2147483648 0"), {"derive", "FONT", "-o", "OUT"},
            "line 12: BBX -2147483648" + range, true},
        {"height huge", OneGlyphBdf("1 2147483647 0 0"), {"derive", "FONT", "-o", "OUT"},
            "line 12: BBX 2147483647" + range, true},
        {"ascent huge", OneGlyphBdf("1 1 0 0", "FONT_ASCENT 2147483647\nFONT_DESCENT 2\n"),
            {"derive", "FONT", "-o", "OUT"}, "line 5: FONT_ASCENT 2147483647" + range, true},
        {"latin glyph lifted out of the cell", OneGlyphBdf("1 1 0 16384"),
            {"text", Sample, "--latin", "FONT", "--ascii", "A"},
            "Latin glyph U+0041 reaches outside its 8x16 box", true},
        {"latin glyph far below", OneGlyphBdf("1 1 0 -16384"), {"text", Sample, "--latin", "FONT", "--ascii", "A"},
            "Latin glyph U+0041 reaches outside its 8x16 box", true},
        {"not a font", std::string("\x01\x02\x03\x04 binary", 11), {"derive", "FONT", "-o", "OUT"},
            testsupport::OnWindows ? "not a BDF or .hex font (this build has no FreeType for other formats)"
                                   : "not a font file: neither BDF nor .hex nor a format FreeType reads",
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string font = dir.Path("font.bdf");
        const std::string out = dir.Path("out.fnt");
        WriteFile(font, AsBytes(c.font));
        std::vector<std::string> args;
        for (const std::string& arg : c.args) {
            args.push_back(arg == "FONT" ? font : arg == "OUT" ? out : arg);
        }
        const auto run = RunProgram(Hanfont, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "hanfont: " + c.message + (c.namesFont ? ": " + font : "") + "\n");
        EXPECT_FALSE(Exists(out));
    }
}

TEST(DeriveRefusals, OptionsThatCannotBeMet)
{
    ScratchDir dir;
    const std::string hex = dir.Path("bars.hex");
    WriteFile(hex, AsBytes(BarFont()));
    struct Case {
        const char* name;
        std::string weights; // the --weights file, if any
        std::vector<std::string> args;
        std::string err;
    };
    const std::string out = dir.Path("out.fnt");
    const std::string weights = dir.Path("w.txt");
    const Case cases[] = {
        {"weight not a number", "다 many\n", {"--weights", weights, "-o", out},
            "hanfont: line 1: the weight is a whole number from 0 to 1000000000: " + weights + "\n"},
        {"weight too large", "\n다 1000000001\n", {"--weights", weights, "-o", out},
            "hanfont: line 2: the weight is a whole number from 0 to 1000000000: " + weights + "\n"},
        {"not a syllable", "A 3\n", {"--weights", weights, "-o", out},
            "hanfont: line 1: not a syllable and its weight (like '가 120'): " + weights + "\n"},
        {"twice", "다 1\n다 2\n", {"--weights", weights, "-o", out},
            "hanfont: line 2: a second weight for 다: " + weights + "\n"},
        {"worst 0", "", {"--worst", "0", "-o", out},
            "hanfont: invalid count '0' (a whole number from 1 to 11172)\n" + testsupport::TryHelp("derive")},
        {"pixel size 0", "", {"--pixel-size", "0", "-o", out},
            "hanfont: invalid pixel size '0' (a whole number from 1 to 64)\n" + testsupport::TryHelp("derive")},
        {"--to for an export", "", {"--to", "full", "-o", dir.Path("x.otb")},
            "hanfont: --to goes with a font written as such; " + dir.Path("x.otb") + " is an export\n"
                + testsupport::TryHelp("derive")},
        {"--copyright for cells", "", {"--copyright", "c", "-o", out},
            "hanfont: --family and --copyright go with an exported font (-o OUT.bdf or OUT.otb)\n"
                + testsupport::TryHelp("derive")},
        {"picture over the font read", "", {"-o", out, "--worst-png", hex},
            "hanfont: output and input are the same file: " + hex + "\n"},
        {"picture over the weights", "다 1\n", {"--weights", weights, "-o", out, "--worst-png", weights},
            "hanfont: output and input are the same file: " + weights + "\n"},
        {"font over the weights", "다 1\n", {"--weights", weights, "-o", weights},
            "hanfont: output and input are the same file: " + weights + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(weights, AsBytes(c.weights));
        std::vector<std::string> args {"derive", hex};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = RunProgram(Hanfont, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(Exists(out));
    }
}

TEST(DeriveRefusals, FacesAndStrikesThatAreNotThere)
{
    const std::string gulim = "/usr/share/fonts/X11/75dpi/gulim12.pcf.gz";
    if (testsupport::OnWindows || !Exists(gulim)) {
        GTEST_SKIP() << "needs xfonts-baekmuk and FreeType, which the Windows build lacks";
    }
    ScratchDir dir;
    const std::string out = dir.Path("out.fnt");
    const auto face = RunProgram(Hanfont, {"derive", gulim, "--face", "1", "-o", out});
    EXPECT_EQ(face.status, 1);
    EXPECT_EQ(face.err, "hanfont: no face 1 (the file has 1, counted from 0): " + gulim + "\n");
    const auto strike = RunProgram(Hanfont, {"derive", gulim, "--pixel-size", "16", "-o", out});
    EXPECT_EQ(strike.status, 1);
    EXPECT_EQ(strike.err, "hanfont: no bitmaps 16 pixels high (the font has 12): " + gulim + "\n");
    EXPECT_FALSE(Exists(out));
}

} // namespace
