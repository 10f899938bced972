// SPDX-License-Identifier: MIT
// hanfont c: the exported pair compiles without a warning as C99 and as C++,
// composes every syllable as the layout's rules do, draws and clips like
// hanfont text, refuses bad names, and runs on an emulated ATmega328P.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "hangul/bitmapfont.hpp"
#include "hangul/font.hpp"
#include "hangul/layout.hpp"
#include "hangul/typeface.hpp"
#include "support.hpp"

using namespace testsupport;

namespace {

const std::string Driver = DRIVER_SOURCE;
const std::string Firmware = FIRMWARE_SOURCE;
const std::string Example = EXAMPLE_SOURCE;
const std::string CCompiler = C_COMPILER;
const std::string CxxCompiler = CXX_COMPILER;

const std::vector<std::string> CFlags {"-std=c99", "-Wall", "-Wextra", "-pedantic", "-Wconversion", "-Werror"};
const std::vector<std::string> CxxFlags {"-x", "c++", "-Wall", "-Wextra", "-pedantic", "-Werror"};
const std::string Line = "한글 글꼴 조합";
const std::u32string LineCodes = U"한글 글꼴 조합";

struct Size {
    int width;
    int height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
    std::size_t RowBytes() const { return width > 8 ? 2 : 1; }
};

using GlyphRows = std::vector<std::uint16_t>; // rows, column 0 at bit 15

// A glyph and how far it moves the pen.
struct Drawn {
    GlyphRows rows;
    int width;
};

// The font's cells read straight from its file, and glyphs composed from
// them by the layout's rules; the jamo and Latin glyphs as the library's
// typeface gives them to every export.
class Reference {
public:
    Reference(const std::string& path, Size size, const std::string& latin = "")
        : size_(size)
        , typeface_(hangul::LoadFont(path, hangul::CellSize {size.width, size.height}))
        , cells_(testsupport::ReadCells(path, size.width, size.height))
        , latin_(!latin.empty())
    {
        if (latin_) {
            typeface_.AddLatin(hangul::ReadBitmapFont(latin), latin);
        }
    }

    // Whether the export has a glyph of its own for the code point.
    bool Has(char32_t codePoint) const
    {
        const bool jamo = codePoint >= 0x3131 && codePoint <= 0x3163;
        const bool latin = codePoint >= 0x20 && codePoint <= 0x7E && typeface_.Has(codePoint);
        return hangul::Decompose(codePoint) || jamo || (latin_ ? latin : codePoint == U' ');
    }

    // A syllable, a jamo or Latin glyph, the blank space, or a hollow box:
    // top and bottom rows full, the first and last column between.
    Drawn Of(char32_t codePoint) const
    {
        const auto height = static_cast<std::size_t>(size_.height);
        Drawn drawn {GlyphRows(height, 0), size_.width};
        if (!Has(codePoint)) {
            const auto full = static_cast<std::uint16_t>(0xFFFF0000U >> size_.width);
            for (std::size_t r = 0; r < height; ++r) {
                drawn.rows[r] = r == 0 || r + 1 == height
                    ? full
                    : static_cast<std::uint16_t>(0x8000U | 0x8000U >> (size_.width - 1));
            }
            return drawn;
        }
        const auto jamo = hangul::Decompose(codePoint);
        if (!jamo) {
            const hangul::Glyph glyph = typeface_.GlyphOf(codePoint);
            drawn.rows.assign(glyph.rows.begin(), glyph.rows.begin() + size_.height);
            drawn.width = glyph.width;
            return drawn;
        }
        drawn.rows = testsupport::Compose(cells_, codePoint);
        return drawn;
    }

    // The glyph's bytes as the exported code lays them out.
    Bytes BytesOf(const GlyphRows& glyph) const
    {
        Bytes bytes;
        for (std::uint16_t row : glyph) {
            bytes.push_back(static_cast<std::uint8_t>(row >> 8));
            if (size_.RowBytes() == 2) {
                bytes.push_back(static_cast<std::uint8_t>(row & 0xFF));
            }
        }
        return bytes;
    }

    // What the driver prints for a frame: the end x, then '#' and '.' rows;
    // each pixel a scale x scale square.
    std::string Frame(int width, int height, int x, int y, const std::u32string& text, int scale = 1) const
    {
        std::vector<std::string> rows(
            static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
        for (char32_t ch : text) {
            const Drawn drawn = Of(ch);
            for (int r = 0; r < size_.height; ++r) {
                for (int c = 0; c < size_.width; ++c) {
                    if ((drawn.rows[static_cast<std::size_t>(r)] & 0x8000U >> c) == 0) {
                        continue;
                    }
                    for (int square = 0; square < scale * scale; ++square) {
                        const int px = x + c * scale + square % scale;
                        const int py = y + r * scale + square / scale;
                        if (px >= 0 && px < width && py >= 0 && py < height) {
                            rows[static_cast<std::size_t>(py)][static_cast<std::size_t>(px)] = '#';
                        }
                    }
                }
            }
            x += drawn.width * scale;
        }
        std::string out = std::to_string(x) + "\n";
        for (const auto& row : rows) {
            out += row + "\n";
        }
        return out;
    }

private:
    Size size_;
    hangul::Typeface typeface_;
    testsupport::Cells cells_;
    bool latin_;
};

std::string HexOf(const Bytes& bytes)
{
    std::string text;
    char digits[3];
    for (std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

std::uint32_t Crc32(const Bytes& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFU;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? crc >> 1 ^ 0xEDB88320U : crc >> 1;
        }
    }
    return ~crc;
}

// The code points the driver's glyphs mode prints, in its order.
std::vector<char32_t> DriverCodePoints()
{
    std::vector<char32_t> codes;
    const std::vector<std::pair<char32_t, char32_t>> runs {{0xAC00, 0xD7A3}, {0x20, 0x7E}, {0x3131, 0x3163}, {0, 0},
        {0x1F, 0x1F}, {0x7F, 0x7F}, {0x3130, 0x3130}, {0x3164, 0x3164}, {0xABFF, 0xABFF}, {0xD7A4, 0xD7A4},
        {0xFFFD, 0xFFFD}, {0x10000, 0x10000}, {0x1AC00, 0x1AC00}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (const auto& [first, last] : runs) {
        for (char32_t cp = first;; ++cp) {
            codes.push_back(cp);
            if (cp == last) {
                break;
            }
        }
    }
    return codes;
}

std::vector<std::string> Join(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The exported pair is compiled by the host's C and C++ compilers, which a
// Windows build's tests, run under wine, do not have.
#ifdef _WIN32
constexpr bool CanCompile = false;
#else
constexpr bool CanCompile = true;
#endif

class CExport : public ::testing::Test {
protected:
    // The sample at this size, as a full-size or reduced font file.
    std::string SampleFont(Size size) { return testsupport::SampleAt(dir, size.width, size.height); }

    // Exports the font as dir/NAME.c and NAME.h.
    void Export(const std::string& font, Size size, const std::string& name, const std::vector<std::string>& more = {})
    {
        const auto run
            = RunProgram(Hanfont, Join({"c", font, "--size", size.Name(), "-o", dir.Path(name + ".c")}, more));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }

    // Compiles the driver (or another program) with the export; the path of
    // the program.
    std::string Build(const std::string& compiler, const std::vector<std::string>& flags, const std::string& name,
        const std::string& program, const std::string& main = Driver)
    {
        const std::string out = dir.Path(program);
        const auto run = RunProgram(compiler,
            Join(flags,
                {"-I", dir.Path(""), "-DEXPORT_NAME=" + name, "-DEXPORT_HEADER=\"" + name + ".h\"", main,
                    dir.Path(name + ".c"), "-o", out}));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "") << "warnings";
        return out;
    }

    // The driver built as C99 with the font exported as han.c.
    std::string DriverFor(const std::string& font, Size size)
    {
        Export(font, size, "han");
        return Build(CCompiler, CFlags, "han", "driver");
    }

    ScratchDir dir;
};

class CExportSizes : public CExport, public ::testing::WithParamInterface<Size> { };

TEST_P(CExportSizes, ComposesEverySyllableAsTheLayoutDoesInCAndCxx)
{
    if (!CanCompile) {
        GTEST_SKIP() << "needs the host's C and C++ compilers";
    }
    const Size size = GetParam();
    const std::string font = SampleFont(size);
    const std::string name = "sample" + std::to_string(size.width) + "_" + std::to_string(size.height);
    Export(font, size, name);
    const Reference reference(font, size);
    std::string expected;
    for (char32_t cp : DriverCodePoints()) {
        char head[32];
        std::snprintf(head, sizeof head, "%04lX %d ", static_cast<unsigned long>(cp), reference.Has(cp) ? 1 : 0);
        expected += head + HexOf(reference.BytesOf(reference.Of(cp).rows)) + "\n";
    }
    for (const auto& [compiler, flags] : {std::pair {CCompiler, CFlags}, std::pair {CxxCompiler, CxxFlags}}) {
        const auto run = RunProgram(Build(compiler, flags, name, "driver"), {"glyphs"});
        ASSERT_EQ(run.status, 0) << compiler;
        EXPECT_EQ(run.out, expected) << compiler;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CExportSizes, ::testing::Values(Size {16, 16}, Size {10, 12}, Size {8, 14}),
    [](const auto& info) { return info.param.Name(); });

TEST_F(CExport, DrawsAsHanfontTextDoesAndClipsAtEveryEdge)
{
    if (!CanCompile) {
        GTEST_SKIP() << "needs the host's C and C++ compilers";
    }
    const Size size {10, 12};
    const std::string font = SampleFont(size);
    const std::string driver = DriverFor(font, size);
    const Reference reference(font, size);
    const int width = static_cast<int>(LineCodes.size()) * size.width;

    const auto text = RunProgram(Hanfont, {"text", font, "--size", size.Name(), "--ascii", Line});
    ASSERT_EQ(text.status, 0) << text.err;
    for (const char* mode : {"draw", "pixels"}) {
        const auto drawn = RunProgram(driver, {mode, std::to_string(width), "12", "0", "0", Line});
        EXPECT_EQ(drawn.out, std::to_string(width) + "\n" + text.out) << mode;
    }

    // A frame smaller than the line, the line over each edge in turn.
    struct Case {
        int x, y;
    };
    const int frameWidth = 33;
    const int frameHeight = 9;
    for (const Case& at : {Case {-4, 0}, Case {-15, -5}, Case {20, 3}, Case {2, -7}, Case {5, 4}, Case {-40, -11},
             Case {33, 0}, Case {0, 9}, Case {-70, 0}}) {
        const std::vector<std::string> args {
            std::to_string(frameWidth), std::to_string(frameHeight), std::to_string(at.x), std::to_string(at.y), Line};
        const std::string expected = reference.Frame(frameWidth, frameHeight, at.x, at.y, LineCodes);
        EXPECT_EQ(RunProgram(driver, Join({"draw"}, args)).out, expected) << at.x << "," << at.y;
        EXPECT_EQ(RunProgram(driver, Join({"pixels"}, args)).out, expected) << at.x << "," << at.y;
    }
}

TEST_F(CExport, DrawsAHollowBoxForEachBadUtf8Sequence)
{
    if (!CanCompile) {
        GTEST_SKIP() << "needs the host's C and C++ compilers";
    }
    const Size size {10, 12};
    const std::string font = SampleFont(size);
    const std::string driver = DriverFor(font, size);
    const Reference reference(font, size);
    const char32_t Box = 0xFFFD; // any character the font has no glyph for
    struct Case {
        std::string utf8;
        std::u32string drawn;
    };
    const std::vector<Case> cases {
        {"가\xFF나", {U'가', Box, U'나'}}, // a byte that starts nothing
        {"가\xE2\x82 나", {U'가', Box, U' ', U'나'}}, // cut short: one box for both bytes
        {"\xED\xA0\x80", {Box, Box, Box}}, // a surrogate: ED cannot go on with A0
        {"\xC0\xAF", {Box, Box}}, // overlong
        {"\xF0\x9F\x98\x80가", {Box, U'가'}}, // valid, past the font: one box
        {"\xF4\x90\x80\x80", {Box, Box, Box, Box}}, // past U+10FFFF
        {"\x80\xBF", {Box, Box}}, // stray continuation bytes
        {"\xEA\xB0", {Box}}, // cut short by the end
    };
    for (const Case& c : cases) {
        const auto run = RunProgram(driver, {"draw", "100", "12", "0", "0", c.utf8});
        EXPECT_EQ(run.out, reference.Frame(100, 12, 0, 0, c.drawn)) << testing::PrintToString(c.utf8);
    }
}

TEST_F(CExport, CarriesLatinGlyphsAtTheirOwnWidths)
{
    if (!CanCompile) {
        GTEST_SKIP() << "needs the host's C and C++ compilers";
    }
    const Size size {16, 16};
    const std::string font = SampleFont(size);
    Export(font, size, "latin", {"--latin", SampleAscii});
    const std::string driver = Build(CCompiler, CFlags, "latin", "driver");
    const Reference reference(font, size, SampleAscii);
    const Bytes header = ReadFile(dir.Path("latin.h"));
    EXPECT_NE(std::string(header.begin(), header.end()).find("   Latin glyphs from: unifont-ascii.hex.\n"),
        std::string::npos);

    std::string expected;
    for (char32_t cp : DriverCodePoints()) {
        char head[32];
        std::snprintf(head, sizeof head, "%04lX %d ", static_cast<unsigned long>(cp), reference.Has(cp) ? 1 : 0);
        expected += head + HexOf(reference.BytesOf(reference.Of(cp).rows)) + "\n";
    }
    EXPECT_EQ(RunProgram(driver, {"glyphs"}).out, expected);

    // Mixed text as hanfont text draws it; the pen moves 8 for each Latin
    // glyph of the sample, 16 for the rest.
    const std::string mixed = "온도 23.5 C, ㅋㅋ";
    const auto text = RunProgram(Hanfont, {"text", font, "--latin", SampleAscii, "--ascii", mixed});
    ASSERT_EQ(text.status, 0) << text.err;
    const int width = 4 * 16 + 9 * 8;
    ASSERT_EQ(text.out.find('\n'), static_cast<std::size_t>(width));
    for (const char* mode : {"draw", "pixels"}) {
        EXPECT_EQ(RunProgram(driver, {mode, std::to_string(width), "16", "0", "0", mixed}).out,
            std::to_string(width) + "\n" + text.out)
            << mode;
    }
    EXPECT_EQ(RunProgram(driver, {"draw", "50", "10", "-7", "-3", mixed}).out,
        reference.Frame(50, 10, -7, -3, U"온도 23.5 C, ㅋㅋ"));
}

TEST_F(CExport, HeaderDeclaresExactlyTheApiAndNamesTheFontAndItsLicence)
{
    const std::string font = SampleFont({10, 12});
    // The name comes from the output's base name.
    Export(font, {10, 12}, "hangul_small", {"--copyright", "Sample (c) its authors, GPL-2.0-or-later"});
    if (CanCompile) {
        // A program that holds the header to what the README promises: the
        // sizes of a 10x12 glyph, the three functions with these types, and
        // what the glyph function returns.
        const std::string user = dir.Path("user.c");
        const std::string program = R"(#include "hangul_small.h"
typedef char width_is_10[hangul_small_WIDTH == 10 ? 1 : -1];
typedef char height_is_12[hangul_small_HEIGHT == 12 ? 1 : -1];
typedef char two_bytes_a_row[hangul_small_ROW_BYTES == 2 ? 1 : -1];
typedef char bytes_a_glyph[hangul_small_GLYPH_BYTES == 24 ? 1 : -1];
int main(void)
{
    int (*glyph)(uint32_t, uint8_t *) = hangul_small_glyph;
    int (*draw)(uint8_t *, int, int, int, int, const char *) = hangul_small_draw;
    int (*draw_scaled)(uint8_t *, int, int, int, int, const char *, int) = hangul_small_draw_scaled;
    int (*draw_pixels)(int, int, const char *, void (*)(int, int, void *), void *) = hangul_small_draw_pixels;
    uint8_t g[hangul_small_GLYPH_BYTES];
    (void)draw;
    (void)draw_scaled;
    (void)draw_pixels;
    /* 1 for a syllable, a compatibility jamo and the space; 0 and a box for 'A' without --latin. */
    return !(glyph(0xAC00, g) == 1 && glyph(0x3131, g) == 1 && glyph(0x20, g) == 1 && glyph(0x41, g) == 0);
}
)";
        WriteFile(user, Bytes(program.begin(), program.end()));
        const std::string binary = dir.Path("user");
        const auto built
            = RunProgram(CCompiler, Join(CFlags, {"-I", dir.Path(""), user, dir.Path("hangul_small.c"), "-o", binary}));
        ASSERT_EQ(built.status, 0) << built.err;
        EXPECT_EQ(RunProgram(binary, {}).status, 0);
        // Nothing else of the C file is visible to the program it goes into.
        const std::string object = dir.Path("hangul_small.o");
        ASSERT_EQ(RunProgram(CCompiler, Join(CFlags, {"-c", dir.Path("hangul_small.c"), "-o", object})).status, 0);
        const std::string nm = "/usr/bin/nm";
        if (testsupport::Exists(nm)) {
            const auto symbols = RunProgram(nm, {"-g", "--defined-only", "--format=just-symbols", object});
            EXPECT_EQ(symbols.out,
                "hangul_small_draw\nhangul_small_draw_pixels\nhangul_small_draw_scaled\nhangul_small_glyph\n");
        }
    }
    for (const char* file : {"hangul_small.h", "hangul_small.c"}) {
        const Bytes bytes = ReadFile(dir.Path(file));
        const std::string start(
            bytes.begin(), bytes.begin() + static_cast<long>(std::min<std::size_t>(bytes.size(), 600)));
        EXPECT_NE(start.find("Source font: sample10x12.fnt, 10x12 pixels."), std::string::npos) << file;
        EXPECT_NE(start.find("Font copyright: Sample (c) its authors, GPL-2.0-or-later"), std::string::npos) << file;
        EXPECT_NE(start.find("The generated code may be used without restriction"), std::string::npos) << file;
    }
    // --name overrides the base name; the source includes its own header.
    Export(font, {10, 12}, "other", {"--name", "k10"});
    if (CanCompile) {
        const auto run = RunProgram(CCompiler, Join(CFlags, {"-c", dir.Path("other.c"), "-o", dir.Path("other.o")}));
        EXPECT_EQ(run.status, 0) << run.err;
    }
    const Bytes source = ReadFile(dir.Path("other.c"));
    EXPECT_NE(std::string(source.begin(), source.end()).find("int k10_glyph(uint32_t code_point"), std::string::npos);
}

TEST_F(CExport, RefusesWhatCannotBeExportedAndWritesNothing)
{
    const std::string font = SampleFont({16, 16});
    const std::string out = dir.Path("out/han.c");
    std::filesystem::create_directory(dir.Path("out"));
    const std::string tail = " is not a C identifier (letters, digits and _, not first a digit, not a C keyword)\n";
    const std::string reserved = " would make names that C reserves (no _ first or last, no __, not starting INT or "
                                 "UINT, not a <stdint.h> type's stem)\n";
    std::vector<Refusal> cases {
        {{"--name", "9lives", "-o", out}, "hanfont: '9lives'" + tail},
        {{"--name", "a-b", "-o", out}, "hanfont: 'a-b'" + tail},
        {{"--name", "", "-o", out}, "hanfont: ''" + tail},
        {{"--name", "int", "-o", out}, "hanfont: 'int'" + tail},
        {{"--name", "_Bool", "-o", out}, "hanfont: '_Bool'" + tail},
        // Reserved by C, or made reserved by the suffixes: _STDINT_H is the C
        // library's include guard, INT8_WIDTH a <stdint.h> macro, a_ gives
        // a__glyph.
        {{"--name", "_STDINT", "-o", out}, "hanfont: '_STDINT'" + reserved},
        {{"--name", "_lower", "-o", out}, "hanfont: '_lower'" + reserved},
        {{"--name", "a__b", "-o", out}, "hanfont: 'a__b'" + reserved},
        {{"--name", "a_", "-o", out}, "hanfont: 'a_'" + reserved},
        {{"--name", "INT8", "-o", out}, "hanfont: 'INT8'" + reserved},
        {{"--name", "UINTMAX", "-o", out}, "hanfont: 'UINTMAX'" + reserved},
        {{"--name", "SIZE", "-o", out}, "hanfont: 'SIZE'" + reserved},
        {{"-o", dir.Path("out/_X.c")},
            "hanfont: '_X' would make names that C reserves; give one with --name (no _ first or last, no __, not "
            "starting INT or UINT, not a <stdint.h> type's stem): "
                + dir.Path("out/_X.c") + "\n"},
        {{"-o", dir.Path("out/10x12.c")},
            "hanfont: '10x12' is not a C identifier; give one with --name (letters, digits and _, not first a digit, "
            "not a C keyword): "
                + dir.Path("out/10x12.c") + "\n"},
        {{"-o", dir.Path("out/han.txt")},
            "hanfont: c writes a .c file, not .txt: " + dir.Path("out/han.txt") + "\n" + testsupport::TryHelp("c")},
        {{"-o", dir.Path("out/han")}, "hanfont: the output of c is a NAME.c file: " + dir.Path("out/han") + "\n"},
        {{"--copyright", "a */ b", "-o", out}, "hanfont: --copyright text cannot hold */ (it goes into a C comment)\n"},
    };
    for (Refusal& c : cases) {
        c.args = Join({"c", font}, c.args);
    }
    ExpectRefusals(Hanfont, cases, [&](const Refusal&) { EXPECT_TRUE(std::filesystem::is_empty(dir.Path("out"))); });
    // Latin glyphs 8 pixels wide cannot go into a cell of 7.
    const std::string narrow = dir.Path("narrow.fnt");
    ASSERT_EQ(RunProgram(Pixpare, {font, narrow, "7", "16"}).status, 0);
    const auto wide = RunProgram(Hanfont, {"c", narrow, "--size", "7x16", "--latin", SampleAscii, "-o", out});
    EXPECT_EQ(wide.status, 1);
    EXPECT_EQ(
        wide.err, "hanfont: Latin glyph U+0020 is 8 pixels wide, wider than the 7-pixel cell: " + SampleAscii + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path("out")));

    const auto noOutput = RunProgram(Hanfont, {"c", font});
    EXPECT_EQ(noOutput.status, 1);
    EXPECT_EQ(noOutput.err, "hanfont: c needs -o NAME.c\n" + testsupport::TryHelp("c"));
    const auto notForBdf = RunProgram(Hanfont, {"bdf", font, "--name", "x", "-o", dir.Path("out/x.bdf")});
    EXPECT_EQ(notForBdf.status, 1);
    EXPECT_EQ(notForBdf.err, "hanfont: bdf takes no --name\n" + testsupport::TryHelp("bdf"));
}

TEST_F(CExport, AFailedHeaderLeavesTheSourceAsItWas)
{
    const std::string font = SampleFont({16, 16});
    // A folder where the header would go: the header cannot be written.
    std::filesystem::create_directory(dir.Path("han.h"));
    // Windows refuses to open a folder as a file with EACCES.
#ifdef _WIN32
    const int refusal = EACCES;
#else
    const int refusal = EISDIR;
#endif
    const std::string expected
        = "hanfont: cannot create C header (" + std::string(std::strerror(refusal)) + "): " + dir.Path("han.h") + "\n";

    auto run = RunProgram(Hanfont, {"c", font, "-o", dir.Path("han.c")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, expected);
    EXPECT_FALSE(testsupport::Exists(dir.Path("han.c")));

    const Bytes old {'o', 'l', 'd', '\n'};
    WriteFile(dir.Path("han.c"), old);
    run = RunProgram(Hanfont, {"c", font, "-o", dir.Path("han.c")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(ReadFile(dir.Path("han.c")), old);
}

TEST_F(CExport, ExampleDrawsALineIntoA128x64Frame)
{
    if (!CanCompile) {
        GTEST_SKIP() << "needs the host's C and C++ compilers";
    }
    const Size size {10, 12};
    const std::string font = SampleFont(size);
    Export(font, size, "hangul");
    const std::string example = Build(CCompiler, CFlags, "hangul", "example", Example);
    const auto run = RunProgram(example, {});
    ASSERT_EQ(run.status, 0) << run.err;

    // The example draws the line at (4, 4).
    const auto text = RunProgram(Hanfont, {"text", font, "--size", size.Name(), "--ascii", Line});
    std::vector<std::string> frame(64, std::string(128, '.'));
    std::istringstream lines(text.out);
    int y = 4;
    for (std::string line; std::getline(lines, line); ++y) {
        frame[static_cast<std::size_t>(y)].replace(4, line.size(), line);
    }
    std::string expected;
    for (const auto& row : frame) {
        expected += row + "\n";
    }
    EXPECT_EQ(run.out, expected);
}

TEST_F(CExport, ComposesOnAnEmulatedAtmega328pAsOnTheHost)
{
    if (!CanCompile) {
        GTEST_SKIP() << "needs the host's C and C++ compilers";
    }
    const std::string avrGcc = FindProgram("avr-gcc");
    const std::string simavr = FindProgram("simavr");
    if (avrGcc.empty() || simavr.empty()) {
        GTEST_SKIP() << "needs avr-gcc and simavr (Debian packages gcc-avr, avr-libc, simavr)";
    }
    const Size size {10, 12};
    const std::string font = SampleFont(size);
    Export(font, size, "sample");
    const std::vector<std::string> avrFlags {
        "-mmcu=atmega328p", "-DF_CPU=16000000UL", "-Os", "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror"};
    const auto compile
        = RunProgram(avrGcc, Join(avrFlags, {"-Wconversion", "-c", dir.Path("sample.c"), "-o", dir.Path("sample.o")}));
    ASSERT_EQ(compile.status, 0) << compile.err;
    EXPECT_EQ(compile.err, "") << "warnings";
    const auto link = RunProgram(avrGcc,
        Join(avrFlags,
            {"-I", dir.Path(""), "-DEXPORT_NAME=sample", "-DEXPORT_HEADER=\"sample.h\"", Firmware, dir.Path("sample.o"),
                "-o", dir.Path("firmware.elf")}));
    ASSERT_EQ(link.status, 0) << link.err;

    const auto run = RunProgram(
        "/usr/bin/timeout", {"60", simavr, "-m", "atmega328p", "-f", "16000000", dir.Path("firmware.elf")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // simavr prints what the UART sends on standard error, a line at a time.
    const std::string uart = run.out + run.err;

    const Reference reference(font, size);
    Bytes all;
    for (char32_t cp = hangul::FirstSyllable; cp <= hangul::LastSyllable; ++cp) {
        const Bytes bytes = reference.BytesOf(reference.Of(cp).rows);
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "%08x", Crc32(all));
    std::smatch found;
    ASSERT_TRUE(std::regex_search(uart, found, std::regex("checksum ([0-9a-f]{8})"))) << uart;
    EXPECT_EQ(found[1].str(), checksum);
    EXPECT_NE(uart.find("composed 11172"), std::string::npos) << uart;
    EXPECT_TRUE(std::regex_search(uart, std::regex("cycles per glyph [0-9]+ slowest [0-9]+"))) << uart;
}

TEST_F(CExport, DrawsScaledAsHanfontTextScaledDoes)
{
    if (!CanCompile) {
        GTEST_SKIP() << "needs the host's C and C++ compilers";
    }
    struct Case {
        Size size;
        std::vector<std::string> more;
        std::string text;
        std::u32string codes;
    };
    const std::vector<Case> cases {
        {{10, 12}, {}, Line, LineCodes},
        {{16, 16}, {"--latin", SampleAscii}, "온도 23.5 C, ㅋㅋ", U"온도 23.5 C, ㅋㅋ"},
    };
    for (const Case& c : cases) {
        const std::string font = SampleFont(c.size);
        Export(font, c.size, "scaled", c.more);
        const std::string driver = Build(CCompiler, CFlags, "scaled", "driver");
        const Reference reference(font, c.size, c.more.empty() ? "" : SampleAscii);
        for (int scale : {2, 3}) {
            const auto text = RunProgram(Hanfont,
                Join({"text", font, "--size", c.size.Name(), "--scale", std::to_string(scale), "--ascii", c.text},
                    c.more));
            ASSERT_EQ(text.status, 0) << text.err;
            const auto width = static_cast<int>(text.out.find('\n'));
            const int height = c.size.height * scale;
            const auto drawn = RunProgram(driver,
                {"scaled", std::to_string(width), std::to_string(height), "0", "0", std::to_string(scale), c.text});
            EXPECT_EQ(drawn.out, std::to_string(width) + "\n" + text.out) << c.size.Name() << " at " << scale;
        }
        // Clipped at every edge like NAME_draw; the pen's end is scaled too.
        for (const auto& [x, y] : {std::pair {-9, -5}, std::pair {30, 7}, std::pair {-100, 0}, std::pair {3, -20}}) {
            EXPECT_EQ(RunProgram(driver, {"scaled", "41", "13", std::to_string(x), std::to_string(y), "2", c.text}).out,
                reference.Frame(41, 13, x, y, c.codes, 2))
                << x << "," << y;
        }
        // Below scale 1 nothing is drawn and the pen stays.
        for (const char* scale : {"0", "-2"}) {
            EXPECT_EQ(RunProgram(driver, {"scaled", "20", "4", "7", "0", scale, c.text}).out,
                reference.Frame(20, 4, 7, 0, U""));
        }
    }
}

// The compatibility jamo as the font's other exports draw them: a cell,
// centred by its ink with the odd pixel left and top. Consonants come from
// the initial set before ㅏ without a final, vowels from the vowel set after
// ㄴ without a final, the clusters from the final set under ㅗ.
TEST_F(CExport, DrawsTheJamoFromTheirCellsAsHanfontTextDoes)
{
    if (!CanCompile) {
        GTEST_SKIP() << "needs the host's C and C++ compilers";
    }
    // U+3131-U+314E: an initial (1-19) or minus a final (1-27), in Unicode's order.
    const int consonants[] = {1, 2, -3, 3, -5, -6, 4, 5, 6, -9, -10, -11, -12, -13, -14, -15, 7, 8, 9, -18, 10, 11, 12,
        13, 14, 15, 16, 17, 18, 19};
    const int initialSet = hangul::InitialSet(1, false); // before ㅏ
    const int vowelSet = hangul::VowelSet(3, false); // after ㄴ
    const int finalSet = hangul::FinalSet(9); // under ㅗ
    for (const Size size : {Size {10, 12}, Size {8, 14}, Size {16, 16}}) {
        const std::string font = SampleFont(size);
        const Cells cells = ReadCells(font, size.width, size.height);
        const std::string driver = DriverFor(font, size);
        const auto glyphs = RunProgram(driver, {"glyphs"});
        std::u32string all;
        for (char32_t cp = 0x3131; cp <= 0x3163; ++cp) {
            all += cp;
            int cell = 0;
            if (cp >= 0x314F) {
                cell = hangul::FirstCellOfSet(hangul::VowelGroup, vowelSet) + static_cast<int>(cp - 0x314F) + 1;
            } else {
                const int jamo = consonants[cp - 0x3131];
                cell = jamo > 0 ? hangul::FirstCellOfSet(hangul::InitialGroup, initialSet) + jamo
                                : hangul::FirstCellOfSet(hangul::FinalGroup, finalSet) - jamo;
            }
            const GlyphRows& rows = cells.cells[static_cast<std::size_t>(cell)];
            int top = size.height;
            int bottom = -1;
            std::uint16_t columns = 0;
            for (int r = 0; r < size.height; ++r) {
                if (rows[static_cast<std::size_t>(r)] != 0) {
                    top = std::min(top, r);
                    bottom = r;
                    columns = static_cast<std::uint16_t>(columns | rows[static_cast<std::size_t>(r)]);
                }
            }
            GlyphRows expected(static_cast<std::size_t>(size.height), 0);
            if (bottom >= 0) {
                int left = 0;
                while ((columns & 0x8000U >> left) == 0) {
                    ++left;
                }
                int right = 15;
                while ((columns & 0x8000U >> right) == 0) {
                    --right;
                }
                const int down = (size.height - (bottom - top + 1)) / 2 - top;
                const int across = (size.width - (right - left + 1)) / 2 - left;
                for (int r = top; r <= bottom; ++r) {
                    const unsigned row = rows[static_cast<std::size_t>(r)];
                    expected[static_cast<std::size_t>(r + down)]
                        = static_cast<std::uint16_t>(across >= 0 ? row >> across : row << -across);
                }
            }
            char line[16];
            std::snprintf(line, sizeof line, "%04lX 1 ", static_cast<unsigned long>(cp));
            const Reference reference(font, size);
            EXPECT_NE(glyphs.out.find(line + HexOf(reference.BytesOf(expected)) + "\n"), std::string::npos)
                << size.Name() << " U+" << std::hex << static_cast<unsigned>(cp);
        }
        // All of them in a line, as hanfont text draws them.
        std::string utf8;
        for (char32_t cp : all) {
            utf8 += cp < 0x800 ? ""
                               : std::string {static_cast<char>(0xE0 | cp >> 12),
                                   static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
        }
        const auto text = RunProgram(Hanfont, {"text", font, "--size", size.Name(), "--ascii", utf8});
        ASSERT_EQ(text.status, 0) << text.err;
        const int width = 51 * size.width;
        EXPECT_EQ(RunProgram(driver, {"draw", std::to_string(width), std::to_string(size.height), "0", "0", utf8}).out,
            std::to_string(width) + "\n" + text.out)
            << size.Name();
    }
}

TEST_F(CExport, NeverReplacesAnInputWithTheHeader)
{
    const std::string font = SampleFont({16, 16});
    const Bytes original = ReadFile(font);
    // The header as a copy of the font named NAME.h (only then is it an
    // input), a symlink to it, a hard link to it, and the Latin font.
    struct Case {
        std::string name;
        std::function<void(const std::string& header)> make;
        std::vector<std::string> more;
    };
    const std::vector<Case> cases {
        {"copy", [&](const std::string& header) { WriteFile(header, original); }, {}},
        {"symlink", [&](const std::string& header) { std::filesystem::create_symlink(font, header); }, {}},
        {"hardlink", [&](const std::string& header) { std::filesystem::create_hard_link(font, header); }, {}},
        {"latin", [&](const std::string& header) { WriteFile(header, ReadFile(SampleAscii)); }, {}},
    };
    for (const Case& c : cases) {
        if (testsupport::OnWindows && c.name != "copy" && c.name != "latin") {
            continue; // links need privileges there
        }
        std::filesystem::create_directory(dir.Path(c.name));
        const std::string header = dir.Path(c.name + "/han.h");
        c.make(header);
        const std::string input = c.name == "copy" ? header : font;
        const std::vector<std::string> args = c.name == "latin"
            ? std::vector<std::string> {"c", font, "--latin", header, "-o", dir.Path(c.name + "/han.c")}
            : std::vector<std::string> {"c", input, "-o", dir.Path(c.name + "/han.c")};
        const Bytes before = ReadFile(header);
        const auto run = RunProgram(Hanfont, args);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.err, "hanfont: output and input are the same file: " + header + "\n") << c.name;
        EXPECT_EQ(ReadFile(header), before) << c.name;
        EXPECT_FALSE(testsupport::Exists(dir.Path(c.name + "/han.c"))) << c.name;
    }
    EXPECT_EQ(ReadFile(font), original);
}

// The header and source carry one mark: the source compiles only with its
// own header.
std::string MarkOf(const std::string& text, const std::string& before)
{
    const std::size_t at = text.find(before);
    return at == std::string::npos ? "" : text.substr(at + before.size(), 10);
}

TEST_F(CExport, ReplacesTheSourceAndHeaderAsOnePair)
{
    const Size size {10, 12};
    const std::string decimated = SampleFont(size); // pixpare decimates
    const std::string merged = dir.Path("merged.fnt");
    ASSERT_EQ(
        RunProgram(Hanfont, {"reduce", SampleFont({16, 16}), "10x12", "--method", "merge", "-o", merged}).status, 0);
    // A header from another export of the same size is refused by the compiler.
    std::filesystem::create_directory(dir.Path("a"));
    std::filesystem::create_directory(dir.Path("b"));
    for (const auto& [font, folder] : {std::pair {merged, "a"}, std::pair {decimated, "b"}}) {
        const auto run
            = RunProgram(Hanfont, {"c", font, "--size", "10x12", "-o", dir.Path(std::string(folder) + "/han.c")});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    if (CanCompile) {
        for (const auto& [source, header, compiles] :
            {std::tuple {"a", "a", true}, std::tuple {"b", "a", false}, std::tuple {"a", "b", false}}) {
            const std::string pair = dir.Path(std::string("pair_") + source + header);
            std::filesystem::create_directory(pair);
            std::filesystem::copy_file(dir.Path(std::string(source) + "/han.c"), pair + "/han.c");
            std::filesystem::copy_file(dir.Path(std::string(header) + "/han.h"), pair + "/han.h");
            const auto run = RunProgram(CCompiler, {"-std=c99", "-c", pair + "/han.c", "-o", pair + "/han.o"});
            EXPECT_EQ(run.status == 0, compiles) << source << " with the header of " << header << ": " << run.err;
        }
    }
    if (testsupport::OnWindows) {
        return; // no folder lock there: the compiler's check is what holds the pair together
    }
    // Two runs at once, again and again: the pair left is always one run's.
    std::filesystem::create_directory(dir.Path("race"));
    const std::string source = dir.Path("race/han.c");
    int mixed = 0;
    for (int round = 0; round < 40; ++round) {
        testsupport::Outcome first;
        std::thread other([&] { first = RunProgram(Hanfont, {"c", merged, "--size", "10x12", "-o", source}); });
        const auto second = RunProgram(Hanfont, {"c", decimated, "--size", "10x12", "-o", source});
        other.join();
        ASSERT_EQ(first.status, 0) << first.err;
        ASSERT_EQ(second.status, 0) << second.err;
        const Bytes c = ReadFile(source);
        const Bytes h = ReadFile(dir.Path("race/han.h"));
        const std::string mark = MarkOf(std::string(h.begin(), h.end()), "#define han_EXPORT ");
        ASSERT_EQ(mark.size(), 10U);
        mixed += MarkOf(std::string(c.begin(), c.end()), "han_EXPORT == ") != mark ? 1 : 0;
    }
    EXPECT_EQ(mixed, 0);
}

} // namespace
