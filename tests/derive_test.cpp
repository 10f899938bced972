// SPDX-License-Identifier: MIT
// hanfont derive, end to end: fonts this project composes come back exact,
// a KS X 1001 BDF made here lands on the right syllables, a Baekmuk font
// derives, and malformed input is refused without touching the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#ifndef _WIN32
#include <iconv.h>
#endif
#include <vector>

#include "hangul/font.hpp"
#include "hangul/layout.hpp"
#include "support.hpp"

using namespace testsupport;

namespace {

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Hex4(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// The 11,172 syllables of a font as a .hex file, lines ending in end.
std::string HexOfSyllables(const hangul::Font& font, const std::string& end)
{
    std::string hex;
    for (char32_t cp = hangul::FirstSyllable; cp <= hangul::LastSyllable; ++cp) {
        hex += Hex4(cp) + ":";
        for (std::uint16_t row : hangul::GlyphOf(font, cp)) {
            hex += Hex4(row);
        }
        hex += end;
    }
    return hex;
}

struct RoundTrip {
    const char* name;
    int width;
    int height;
    bool throughHex; // a .hex made here (with CRLF) instead of hanfont bdf
    const char* to;
};

TEST(DeriveTest, FontsComposedHereComeBackExact)
{
    const RoundTrip cases[] = {
        {"16x16 BDF", 16, 16, false, "full"},
        {"16x16 hex with CRLF", 16, 16, true, "full"},
        {"12x12 BDF", 12, 12, false, "reduced"},
        {"8x14 BDF", 8, 14, false, "reduced"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string font = testsupport::SampleAt(dir, c.width, c.height);
        const hangul::Font original = hangul::LoadFont(font, hangul::ParseCellSize(size));
        std::string source = dir.Path("font.bdf");
        if (c.throughHex) {
            source = dir.Path("font.hex");
            WriteFile(source, AsBytes(HexOfSyllables(original, "\r\n")));
        } else {
            ASSERT_EQ(RunProgram(Hanfont, {"bdf", font, "--size", size, "-o", source}).status, 0);
        }

        const std::string derived = dir.Path("derived.fnt");
        const auto run = RunProgram(Hanfont, {"derive", source, "-o", derived, "--to", c.to, "--report"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("cell size: " + size
                      + "\nsyllables present: 11172 of 11172\nexact: 11172 (100.0%)\n"
                        "ink pixels wrong: 0 of "),
            std::string::npos)
            << run.out;
        const hangul::Font back = hangul::LoadFont(derived, hangul::ParseCellSize(size));
        int exact = 0;
        for (char32_t cp = hangul::FirstSyllable; cp <= hangul::LastSyllable; ++cp) {
            exact += hangul::GlyphOf(back, cp) == hangul::GlyphOf(original, cp) ? 1 : 0;
        }
        EXPECT_EQ(exact, hangul::SyllableCount);

        if (c.width == 16 && c.height == 16) {
            // The IYAGI file holds the same cells, as glyrelay reads them.
            const std::string iyagi = dir.Path("derived.iyg");
            const std::string relayed = dir.Path("relayed.fnt");
            ASSERT_EQ(RunProgram(Hanfont, {"derive", source, "-o", iyagi, "--to", "iyagi"}).status, 0);
            EXPECT_EQ(ReadFile(iyagi).size(), hangul::IyagiFullBytes);
            ASSERT_EQ(RunProgram(Glyrelay, {iyagi, relayed}).status, 0);
            EXPECT_EQ(ReadFile(relayed), ReadFile(derived));
        }
    }
}

// A KS X 1001 font of five glyphs: 가 (KS 0x3021) a diagonal, 각 (0x3022) a
// block, 힝 (0x487E, the last syllable of the set) a small box placed by its
// BBX, and two glyphs that are not syllables: the ideographic space (0x2121)
// and a code of an unassigned row (0x2F21).
const char* const KsFont = "STARTFONT 2.1\n"
                           "FONT -test-KS-Medium-R-Normal--16-160-75-75-C-160-KSC5601.1987-0\n"
                           "SIZE 16 75 75\n"
                           "FONTBOUNDINGBOX 16 16 0 -2\n"
                           "STARTPROPERTIES 4\n"
                           "CHARSET_REGISTRY \"KSC5601.1987\"\n"
                           "CHARSET_ENCODING \"0\"\n"
                           "FONT_ASCENT 14\n"
                           "FONT_DESCENT 2\n"
                           "ENDPROPERTIES\n"
                           "CHARS 5\n"
                           "STARTCHAR space\nENCODING 8481\nDWIDTH 16 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\n"
                           "STARTCHAR unassigned\nENCODING 12065\nDWIDTH 16 0\nBBX 8 1 0 0\nBITMAP\nFF\nENDCHAR\n"
                           "STARTCHAR ga\nENCODING 12321\nDWIDTH 16 0\nBBX 16 16 0 -2\nBITMAP\n"
                           "8000\n4000\n2000\n1000\n0800\n0400\n0200\n0100\n"
                           "0080\n0040\n0020\n0010\n0008\n0004\n0002\n0001\nENDCHAR\n"
                           "STARTCHAR gak\nENCODING 12322\nDWIDTH 16 0\nBBX 16 10 0 0\nBITMAP\n"
                           "00FF\n00FF\n00FF\n00FF\n00FF\n00FF\n00FF\n00FF\n00FF\n00FF\nENDCHAR\n"
                           "STARTCHAR hing\nENCODING 18558\nDWIDTH 16 0\nBBX 8 6 4 3\nBITMAP\n"
                           "FF\n81\n81\n81\n81\nFF\nENDCHAR\n"
                           "ENDFONT\n";

TEST(DeriveTest, KsX1001CodesAreMappedToTheirSyllables)
{
    ScratchDir dir;
    const std::string bdf = dir.Path("ks.bdf");
    const std::string out = dir.Path("ks.fnt");
    WriteFile(bdf, AsBytes(KsFont));
    const auto run = RunProgram(Hanfont, {"derive", bdf, "-o", out, "--report"});
    ASSERT_EQ(run.status, 0) << run.err;
    // 가 각 힝 use cells ㄱ 0 and 5, ㅎ 5, ㅏ 0 and 2, ㅣ 3, final ㄱ 0 and
    // final ㅇ 1; the other sets of those jamo are filled from them:
    // 6 + 7 + 2 + 3 + 3 + 3 cells. Ink: 16 + 80 + 24 pixels, all of it in
    // the cells that first take it. All three are KS X 1001 syllables, so
    // each ink pixel weighs 3.
    EXPECT_EQ(run.out,
        "cell size: 16x16\nsyllables present: 3 of 11172\nexact: 3 (100.0%)\n"
        "ink pixels wrong: 0 of 120 (0.00%)\nKS X 1001 syllables present: 3 of 2350\n"
        "KS X 1001 exact: 3 (100.0%)\nKS X 1001 ink pixels wrong: 0 of 120 (0.00%)\n"
        "weighted ink pixels wrong: 0 of 360 (0.00%)\ncells filled from another set: 24\n"
        "foreign pixels: 0 of 120 cell ink pixels (0.00%)\n");

    const hangul::Font font = hangul::LoadFont(out, std::nullopt);
    hangul::Rows ga {};
    hangul::Rows gak {};
    hangul::Rows hing {};
    for (std::size_t r = 0; r < 16; ++r) {
        ga[r] = static_cast<std::uint16_t>(0x8000 >> r);
        // Rows 4-13: the BBX's bottom sits on the baseline, 14 rows down.
        gak[r] = r >= 4 && r < 14 ? 0x00FF : 0;
    }
    // Bottom 3 rows above the baseline, so rows 5-10, columns 4-11.
    hing[5] = hing[10] = 0x0FF0;
    hing[6] = hing[7] = hing[8] = hing[9] = 0x0810;
    EXPECT_EQ(hangul::GlyphOf(font, U'가'), ga);
    EXPECT_EQ(hangul::GlyphOf(font, U'각'), gak);
    EXPECT_EQ(hangul::GlyphOf(font, U'힝'), hing);
}

#ifdef _WIN32
TEST(DeriveTest, BaekmukFontDerivesAtItsOwnSize)
{
    GTEST_SKIP() << "unpacks the font with gzip and pcf2bdf, Linux programs; windows-same-output.sh derives it "
                    "on Windows";
}
#else
// KS X 1001's syllables: rows 0x30-0x48 of 94 codes, as EUC-KR decodes them.
std::vector<char32_t> KsX1001Syllables()
{
    std::vector<char32_t> syllables;
    iconv_t convert = iconv_open("UTF-32BE", "EUC-KR");
    EXPECT_NE(convert, reinterpret_cast<iconv_t>(-1));
    for (int row = 0xB0; row <= 0xC8; ++row) {
        for (int column = 0xA1; column <= 0xFE; ++column) {
            char in[2] = {static_cast<char>(row), static_cast<char>(column)};
            unsigned char out[4] = {};
            char* from = in;
            auto* to = reinterpret_cast<char*>(out);
            std::size_t inLeft = sizeof in;
            std::size_t outLeft = sizeof out;
            if (iconv(convert, &from, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1)) {
                syllables.push_back(static_cast<char32_t>(out[1] << 16 | out[2] << 8 | out[3]));
            }
        }
    }
    iconv_close(convert);
    EXPECT_EQ(syllables.size(), 2350u);
    return syllables;
}

TEST(DeriveTest, BaekmukFontDerivesAtItsOwnSize)
{
    const std::string pcf = "/usr/share/fonts/X11/75dpi/gulim12.pcf.gz";
    const std::string pcf2bdf = "/usr/bin/pcf2bdf";
    if (!testsupport::Exists(pcf) || !testsupport::Exists(pcf2bdf)) {
        GTEST_SKIP() << "needs the Debian packages xfonts-baekmuk and pcf2bdf";
    }
    ScratchDir dir;
    const auto unpacked = RunProgram("/bin/gzip", {"-dc", pcf});
    ASSERT_EQ(unpacked.status, 0);
    WriteFile(dir.Path("gulim12.pcf"), AsBytes(unpacked.out));
    const std::string bdf = dir.Path("gulim12.bdf");
    ASSERT_EQ(RunProgram(pcf2bdf, {"-o", bdf, dir.Path("gulim12.pcf")}).status, 0);

    const std::string out = dir.Path("gulim12.fnt");
    const auto run = RunProgram(Hanfont, {"derive", bdf, "-o", out, "--report"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Its box is 12x12 (ascent 10, descent 2) and KS X 1001 has 2,350
    // syllables.
    EXPECT_EQ(run.out.rfind("cell size: 12x12\nsyllables present: 2350 of 11172\n", 0), 0u) << run.out;
    const hangul::Font font = hangul::LoadFont(out, hangul::CellSize {12, 12});

    // The cells KS X 1001's syllables use; each other cell of a jamo that
    // has a used set must hold the glyph of one of those sets.
    std::vector<bool> used(hangul::CellCount, false);
    for (char32_t cp : KsX1001Syllables()) {
        const auto cells = hangul::CellsOf(*hangul::Decompose(cp));
        for (int cell : {cells.initial, cells.vowel, cells.final}) {
            if (cell >= 0) {
                used[static_cast<std::size_t>(cell)] = true;
            }
        }
    }
    int borrowed = 0;
    for (const hangul::SetGroup& group : hangul::Groups) {
        for (int jamo = 1; jamo < group.cellsPerSet; ++jamo) {
            std::vector<hangul::Rows> usedGlyphs;
            for (int set = 0; set < group.sets; ++set) {
                const auto cell = static_cast<std::size_t>(hangul::FirstCellOfSet(group, set) + jamo);
                if (used[cell]) {
                    usedGlyphs.push_back(font.cells[cell]);
                }
            }
            for (int set = 0; set < group.sets; ++set) {
                const auto cell = static_cast<std::size_t>(hangul::FirstCellOfSet(group, set) + jamo);
                if (!used[cell] && !usedGlyphs.empty()) {
                    ++borrowed;
                    EXPECT_NE(std::find(usedGlyphs.begin(), usedGlyphs.end(), font.cells[cell]), usedGlyphs.end())
                        << "cell " << cell;
                }
            }
        }
    }
    EXPECT_NE(run.out.find("cells filled from another set: " + std::to_string(borrowed) + "\n"), std::string::npos)
        << run.out;
}
#endif

struct Refusal {
    const char* name;
    std::string font; // contents written to the input file
    std::vector<std::string> extra;
    std::string message; // after "hanfont: ", before ": FILE"
    bool aboutOutput; // the message names the output, not the input
};

std::string Repeated(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

std::string HexLine(const std::string& code, const std::string& digits) { return code + ":" + digits + "\n"; }

// A 16x16 BDF font: the header with the charset's properties, then glyphs
// from line 10 on.
std::string Bdf(const std::string& registry, const std::string& encoding, const std::string& glyphs)
{
    return "STARTFONT 2.1\nFONTBOUNDINGBOX 16 16 0 -2\nSTARTPROPERTIES 4\nFONT_ASCENT 14\nFONT_DESCENT 2\n"
           "CHARSET_REGISTRY \""
        + registry + "\"\nCHARSET_ENCODING \"" + encoding + "\"\nENDPROPERTIES\nCHARS 1\n" + glyphs;
}

std::string UnicodeBdf(const std::string& glyphs) { return Bdf("ISO10646", "1", glyphs); }

TEST(DeriveTest, RefusesWhatItCannotDeriveAndKeepsTheOldOutput)
{
    const std::string blank16 = std::string(64, '0');
    const std::string ga = HexLine("AC00", "8000" + std::string(60, '0'));
    // A 12x12 font: its box, ascent and descent, and a syllable as wide.
    const std::string small
        = "STARTFONT 2.1\nFONTBOUNDINGBOX 12 12 0 -2\nSTARTPROPERTIES 2\nFONT_ASCENT 10\n"
          "FONT_DESCENT 2\nENDPROPERTIES\nFONT -a-b-c-d-e--12-120-72-72-C-120-ISO10646-1\n"
          "STARTCHAR a\nENCODING 44032\nDWIDTH 12 0\nBBX 12 1 0 0\nBITMAP\nFFF0\nENDCHAR\nENDFONT\n";
    const Refusal cases[] = {
        {"no syllables", HexLine("0041", std::string(32, '0')), {}, "no Hangul syllables (U+AC00-U+D7A3) in the font",
            false},
        {"hex line without a colon", "AC00" + blank16 + "\n", {}, "line 1: not a .hex glyph (CODE:DIGITS)", false},
        {"hex glyph of 60 digits", ga + HexLine("AC01", std::string(60, '0')), {},
            "line 2: a .hex glyph has 32, 64, 96 or 128 digits, not 60", false},
        {"bad hex digit", ga + HexLine("AC01", std::string(63, '0') + "g"), {}, "line 2: bad hex digit", false},
        {"overlong line", ga + HexLine("AC01", std::string(100000, '0')), {}, "line 2: longer than 4096 bytes", false},
        {"code point twice", ga + ga, {}, "two glyphs for U+AC00", false},
        {"syllable wider than 16", HexLine("AC00", "000001" + std::string(90, '0')), {},
            "the syllables need a cell of 24x16 pixels; cells are at most 16x16", false},
        {"syllable higher than 16",
            UnicodeBdf("STARTCHAR a\nENCODING 44032\nBBX 8 18 0 -3\nBITMAP\n80\n" + Repeated("00\n", 16)
                + "01\nENDCHAR\nENDFONT\n"),
            {}, "the syllables need a cell of 16x18 pixels; cells are at most 16x16", false},
        // Found by fuzzing: blank rows of a glyph of no width.
        {"syllables of no width",
            "STARTFONT 2.1\nFONTBOUNDINGBOX 0 2 0 0\nSTARTPROPERTIES 4\nCHARSET_REGISTRY \"ISO10646\"\n"
            "CHARSET_ENCODING \"1\"\nFONT_ASCENT 2\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR ga\n"
            "ENCODING 44032\nDWIDTH 0 0\nBITMAP\n\n\nENDCHAR\nENDFONT\n",
            {}, "the syllables need a cell of 0x2 pixels; cells are at least 1x1", false},
        {"bitmap row too short", UnicodeBdf("STARTCHAR a\nENCODING 44032\nBBX 16 1 0 0\nBITMAP\n80\nENDCHAR\n"), {},
            "line 14: a bitmap row of 16 pixels needs 4 hex digits, not '80'", false},
        {"glyph without ENCODING", UnicodeBdf("STARTCHAR a\nBBX 8 1 0 0\nBITMAP\n80\nENDCHAR\nENDFONT\n"), {},
            "line 12: a glyph without ENCODING", false},
        {"unknown charset", Bdf("JISX0208.1983", "0", "STARTCHAR a\n"), {},
            "unknown charset JISX0208.1983-0 (ISO10646-1, ISO8859-1 or KSC5601.1987-0)", false},
        {"BDF without ENDFONT", UnicodeBdf("STARTCHAR a\nENCODING 44032\nBBX 8 1 0 0\nBITMAP\n80\nENDCHAR\n"), {},
            "no ENDFONT", false},
        {"BDF bitmap cut short", UnicodeBdf("STARTCHAR a\nENCODING 44032\nBBX 8 2 0 0\nBITMAP\n80\n"), {},
            "the file ends inside a bitmap", false},
        {"12x12 font to IYAGI", small, {"--to", "iyagi"}, "an IYAGI font is 16x16, not 12x12", true},
        {"12x12 font to full size", small, {"--to", "full"}, "a full-size font is 16x16, not 12x12", true},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string in = dir.Path("in.font");
        const std::string out = dir.Path("out.fnt");
        WriteFile(in, AsBytes(c.font));
        WriteFile(out, AsBytes("old"));
        std::vector<std::string> args {"derive", in, "-o", out};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto run = RunProgram(Hanfont, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "hanfont: " + c.message + ": " + (c.aboutOutput ? out : in) + "\n");
        EXPECT_EQ(ReadFile(out), AsBytes("old"));
    }
}

} // namespace
