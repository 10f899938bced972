// SPDX-License-Identifier: MIT
// End-to-end tests of hanfont import and convert: sheets drawn by hanfont
// read back byte for byte, sheets rewritten and edited by ImageMagick,
// conversions checked against glyrelay, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"

using namespace testsupport;

namespace {

const std::string Magick = "/usr/bin/convert";

struct Size {
    int width;
    int height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// Sheet row and slot of a cell: one row a glyph set, 8 initial sets of 20
// cells, 4 vowel sets of 22, 4 final sets of 28.
std::pair<int, int> RowAndSlot(int cell)
{
    if (cell < 160) {
        return {cell / 20, cell % 20};
    }
    if (cell < 248) {
        return {8 + (cell - 160) / 22, (cell - 160) % 22};
    }
    return {12 + (cell - 248) / 28, (cell - 248) % 28};
}

// Top-left image pixel of the square of cell pixel (x, y) in a labelled
// sheet: a margin of 8 glyph pixels for the row names on the left, above each
// group of sets (initial, vowel, final) a band a cell high with its jamo and
// a grid line under it, and a 1-pixel grid line before every slot and row.
std::pair<int, int> SquareAt(const Size& size, int scale, int cell, int x, int y)
{
    const auto [row, slot] = RowAndSlot(cell);
    const int groups = row < 8 ? 1 : row < 12 ? 2 : 3;
    return {8 * scale + 1 + slot * (size.width * scale + 1) + x * scale,
        groups * (size.height * scale + 1) + row * (size.height * scale + 1) + y * scale};
}

// Byte and bit of cell pixel (x, y) in a full-size or reduced font file.
std::pair<std::size_t, int> BitOf(const Size& size, int cell, int x, int y)
{
    const std::size_t rowBytes = size.width > 8 ? 2 : 1;
    const std::size_t cellBytes = rowBytes * static_cast<std::size_t>(size.height);
    return {static_cast<std::size_t>(cell) * cellBytes + static_cast<std::size_t>(y) * rowBytes
            + static_cast<std::size_t>(x / 8),
        0x80 >> (x % 8)};
}

class ImportTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string full = testsupport::SampleAt(dir, 16, 16);

    std::string Reduced(const Size& size) { return testsupport::SampleAt(dir, size.width, size.height); }

    std::string Sheet(const std::string& font, const Size& size, int scale)
    {
        const std::string png = dir.Path("sheet" + size.Name() + "-" + std::to_string(scale) + ".png");
        const auto drawn
            = RunProgram(Hanfont, {"sheet", font, "--size", size.Name(), "--scale", std::to_string(scale), "-o", png});
        EXPECT_EQ(drawn.status, 0) << drawn.err;
        return png;
    }

    // Imports png and returns the font file's bytes.
    Bytes Import(const std::string& png, const std::vector<std::string>& options)
    {
        const std::string font = dir.Path("imported.fnt");
        std::vector<std::string> args = {"import", png, "-o", font};
        args.insert(args.end(), options.begin(), options.end());
        const auto imported = RunProgram(Hanfont, args);
        EXPECT_EQ(imported.status, 0) << png << ": " << imported.err;
        EXPECT_EQ(imported.out, "");
        EXPECT_EQ(imported.err, "");
        return imported.status == 0 ? ReadFile(font) : Bytes {};
    }
};

TEST_F(ImportTest, SheetThenImportGivesTheFontBack)
{
    struct Case {
        std::string label;
        std::string font;
        Size size;
        std::vector<std::string> options;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"full-size", full, {16, 16}, {}, ReadFile(full)},
        // The sample's header, padding and fill cells are what the writer
        // writes: the header text and zero bytes.
        {"IYAGI", Sample, {16, 16}, {"--to", "iyagi"}, ReadFile(Sample)},
        {"10x12", Reduced({10, 12}), {10, 12}, {"--size", "10x12"}, ReadFile(Reduced({10, 12}))},
        {"8x14", Reduced({8, 14}), {8, 14}, {"--size", "8x14", "--to", "reduced"}, ReadFile(Reduced({8, 14}))},
        {"3x5", Reduced({3, 5}), {3, 5}, {"-s", "3x5"}, ReadFile(Reduced({3, 5}))},
    };
    for (const auto& c : cases) {
        for (int scale : {1, 4, 7}) {
            EXPECT_EQ(Import(Sheet(c.font, c.size, scale), c.options), c.expected) << c.label << " at scale " << scale;
        }
    }
}

// The colour type and bit depth in a PNG's header.
std::pair<int, int> ColourTypeAndDepth(const std::string& png)
{
    const Bytes data = ReadFile(png);
    return data.size() > 25 ? std::pair<int, int> {data[25], data[24]} : std::pair<int, int> {-1, -1};
}

TEST_F(ImportTest, ImportReadsWhatImageMagickWrites)
{
    if (testsupport::OnWindows) {
        GTEST_SKIP() << "the ImageMagick here is a Linux program, which a Windows program cannot run";
    }
    if (!Exists(Magick)) {
        GTEST_SKIP() << "ImageMagick is not installed (Debian package imagemagick)";
    }
    const Size size {10, 12};
    const std::string sheet = Sheet(Reduced(size), size, 2);
    const Bytes expected = ReadFile(Reduced({10, 12}));
    struct Case {
        std::string label;
        std::vector<std::string> options;
        std::string prefix;
        int colourType;
        int depth;
    };
    const std::vector<Case> cases = {
        {"palette", {}, "PNG8:", 3, 8},
        {"grey 8", {"-define", "png:color-type=0", "-define", "png:bit-depth=8"}, "", 0, 8},
        {"grey 16", {"-define", "png:color-type=0", "-define", "png:bit-depth=16"}, "", 0, 16},
        {"grey+alpha 8", {"-alpha", "on", "-define", "png:color-type=4", "-define", "png:bit-depth=8"}, "", 4, 8},
        {"grey+alpha 16", {"-alpha", "on", "-define", "png:color-type=4", "-define", "png:bit-depth=16"}, "", 4, 16},
        {"RGB 8, interlaced", {"-interlace", "PNG"}, "PNG24:", 2, 8},
        {"RGB 16", {}, "PNG48:", 2, 16},
        {"RGBA 8", {}, "PNG32:", 6, 8},
        {"RGBA 16", {}, "PNG64:", 6, 16},
    };
    for (const auto& c : cases) {
        const std::string png = dir.Path("rewritten.png");
        std::vector<std::string> args = {sheet};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.prefix + png);
        ASSERT_EQ(RunProgram(Magick, args).status, 0) << c.label;
        ASSERT_EQ(ColourTypeAndDepth(png), std::make_pair(c.colourType, c.depth)) << c.label;
        EXPECT_EQ(Import(png, {"--size", "10x12"}), expected) << c.label;
    }
}

TEST_F(ImportTest, OnePixelEditedInImageMagickChangesOneBit)
{
    if (testsupport::OnWindows) {
        GTEST_SKIP() << "the ImageMagick here is a Linux program, which a Windows program cannot run";
    }
    if (!Exists(Magick)) {
        GTEST_SKIP() << "ImageMagick is not installed (Debian package imagemagick)";
    }
    const Bytes fullBytes = ReadFile(full);
    const Size reducedSize {10, 12};
    const std::string reduced = Reduced(reducedSize);
    struct Case {
        std::string label;
        std::string font;
        Size size;
        int scale;
        int cell;
        int x;
        int y;
        std::string paint; // black, white or transparent
    };
    // Cell 183 is the second cell of vowel set 1, 301 the 26th of final
    // set 1, 19 the last initial cell of set 0.
    const std::vector<Case> cases = {
        {"point at scale 1", full, {16, 16}, 1, 183, 0, 0, "black"},
        {"square at scale 4", full, {16, 16}, 4, 301, 15, 15, "black"},
        {"square at scale 7", reduced, reducedSize, 7, 19, 9, 11, "black"},
        {"ink painted out", full, {16, 16}, 4, 19, 5, 2, "white"},
        {"ink made transparent", reduced, reducedSize, 1, 183, 8, 5, "transparent"},
    };
    for (const auto& c : cases) {
        const std::string sheet = Sheet(c.font, c.size, c.scale);
        Bytes expected = c.font == full ? fullBytes : ReadFile(reduced);
        const auto [byte, bit] = BitOf(c.size, c.cell, c.x, c.y);
        // Painting ink where there is ink, or background where there is none,
        // would change nothing.
        ASSERT_EQ((expected[byte] & bit) != 0, c.paint != "black") << c.label;
        expected[byte] = static_cast<std::uint8_t>(expected[byte] ^ bit);

        const auto [left, top] = SquareAt(c.size, c.scale, c.cell, c.x, c.y);
        const std::string right = std::to_string(left + c.scale - 1);
        const std::string bottom = std::to_string(top + c.scale - 1);
        const std::string corner = std::to_string(left) + "," + std::to_string(top);
        std::vector<std::string> args = {sheet};
        if (c.paint == "transparent") {
            args.insert(args.end(),
                {"-alpha", "on", "-region",
                    std::to_string(c.scale) + "x" + std::to_string(c.scale) + "+" + std::to_string(left) + "+"
                        + std::to_string(top),
                    "-alpha", "transparent"});
        } else {
            args.insert(args.end(),
                {"-fill", c.paint, "-draw",
                    c.scale == 1 ? "point " + corner : "rectangle " + corner + " " + right + "," + bottom});
        }
        const std::string edited = dir.Path("edited.png");
        args.push_back(c.paint == "transparent" ? "PNG32:" + edited : edited);
        ASSERT_EQ(RunProgram(Magick, args).status, 0) << c.label;
        std::vector<std::string> options = {"--size", c.size.Name()};
        EXPECT_EQ(Import(edited, options), expected) << c.label;
    }
}

TEST_F(ImportTest, ConvertMatchesGlyrelayBothWays)
{
    const Bytes fullBytes = ReadFile(full);
    const Bytes sampleBytes = ReadFile(Sample);
    const std::string reduced = Reduced({8, 14});
    struct Case {
        std::string label;
        std::vector<std::string> args;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"IYAGI to full", {Sample, "--to", "full"}, fullBytes},
        // The sample is laid out as the writer lays out every IYAGI font.
        {"full to IYAGI", {full, "--to", "iyagi"}, sampleBytes},
        {"IYAGI to IYAGI", {Sample, "--to", "iyagi"}, sampleBytes},
        {"reduced as it is", {reduced, "--size", "8x14", "--to", "reduced"}, ReadFile(reduced)},
    };
    const std::string out = dir.Path("converted");
    for (const auto& c : cases) {
        std::vector<std::string> args = {"convert", "-o", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto converted = RunProgram(Hanfont, args);
        ASSERT_EQ(converted.status, 0) << c.label << ": " << converted.err;
        EXPECT_EQ(converted.out + converted.err, "") << c.label;
        EXPECT_EQ(ReadFile(out), c.expected) << c.label;
    }

    // A full-size font goes to IYAGI and back through glyrelay unchanged.
    const std::string iyagi = dir.Path("made.iyg");
    const std::string back = dir.Path("back.fnt");
    ASSERT_EQ(RunProgram(Hanfont, {"convert", full, "--to", "iyagi", "-o", iyagi}).status, 0);
    EXPECT_EQ(ReadFile(iyagi).size(), 13024U);
    ASSERT_EQ(RunProgram(Glyrelay, {iyagi, back}).status, 0);
    EXPECT_EQ(ReadFile(back), fullBytes);
}

TEST_F(ImportTest, Refusals)
{
    const Size reducedSize {10, 12};
    const std::string reduced = Reduced(reducedSize);
    // 8 x 4 + 1 + 28 x (10 x 4 + 1) by 3 x (12 x 4 + 1) + 16 x (12 x 4 + 1)
    // pixels.
    const std::string reducedSheet = Sheet(reduced, reducedSize, 4);
    const std::string text = dir.Path("text.png");
    ASSERT_EQ(RunProgram(Hanfont, {"text", full, "-o", text, "가"}).status, 0);

    // One pixel of cell 183's square for pixel (3, 5) painted black: cell 183
    // is in sheet row 9, slot 1.
    const std::string fullSheet = Sheet(full, {16, 16}, 4);
    const std::string smudged = dir.Path("smudged.png");
    ASSERT_EQ(ReadFile(full)[183 * 32 + 5 * 2] & (0x80 >> 3), 0);
    // Windows programs cannot run the Linux ImageMagick.
    const bool magick = !testsupport::OnWindows && Exists(Magick);
    if (magick) {
        // The square's top-left is (32 + 1 + 65 + 3 x 4, 2 x 65 + 9 x 65 + 5 x 4).
        ASSERT_EQ(SquareAt({16, 16}, 4, 183, 3, 5), std::make_pair(110, 735));
        ASSERT_EQ(RunProgram(Magick, {fullSheet, "-fill", "black", "-draw", "point 112,736", smudged}).status, 0);
    }
    const std::string cut = dir.Path("cut.png");
    Bytes cutBytes = ReadFile(fullSheet);
    cutBytes.resize(cutBytes.size() / 2);
    WriteFile(cut, cutBytes);
    const std::string missing = dir.Path("missing.png");

    // The output every case names.
    const std::string out = dir.Path("out.fnt");
    std::vector<testsupport::Refusal> cases = {
        {{"import", full}, "hanfont: not a PNG image: " + full + "\n"},
        {{"import", missing}, "hanfont: No such file or directory: " + missing + "\n"},
        {{"import", reducedSheet},
            "hanfont: a 1181x931 image is no sheet of 16x16 cells at any scale from 1 to 64 (--size 10x12 would "
            "fit): "
                + reducedSheet + "\n"},
        {{"import", reducedSheet, "--size", "10x11"},
            "hanfont: a 1181x931 image is no sheet of 10x11 cells at any scale from 1 to 64 (--size 10x12 would "
            "fit): "
                + reducedSheet + "\n"},
        {{"import", text},
            "hanfont: a 64x64 image is no sheet of 16x16 cells at any scale from 1 to 64: " + text + "\n"},
        {{"import", reducedSheet, "--size", "10x12", "--to", "iyagi"},
            "hanfont: an IYAGI font is 16x16, not 10x12: " + out + "\n"},
        {{"import", reducedSheet, "--size", "10x12", "--to", "full"},
            "hanfont: a full-size font is 16x16, not 10x12: " + out + "\n"},
        {{"import", fullSheet, "--scale", "4"}, "hanfont: import takes no --scale\n" + TryHelp("import")},
        {{"import", fullSheet, "--to", "bdf"},
            "hanfont: unknown format 'bdf' (full, iyagi or reduced)\n" + TryHelp("import")},
        {{"convert", full, "--to", "reduced"},
            "hanfont: convert keeps the cell size; hanfont reduce makes reduced fonts\n" + TryHelp("convert")},
        {{"convert", reduced, "--size", "10x12", "--to", "iyagi"},
            "hanfont: an IYAGI font is 16x16, not 10x12: " + out + "\n"},
        {{"convert", full}, "hanfont: convert needs --to full|iyagi|reduced\n" + TryHelp("convert")},
        {{"convert", reduced, "--to", "full"},
            "hanfont: length 8640 does not fit a 16x16 font (11520 bytes expected; --size 9x12 to 16x12 would fit): "
                + reduced + "\n"},
        {{"sheet", full, "--to", "full"}, "hanfont: sheet takes no --to\n" + TryHelp("sheet")},
    };
    if (magick) {
        cases.push_back({{"import", smudged},
            "hanfont: cell 183 pixel (3, 5) mixes ink and background in its 4x4 square at (110, 735): " + smudged
                + "\n"});
    }
    // Every refused run leaves the old output as it was.
    const Bytes old = {'o', 'l', 'd'};
    WriteFile(out, old);
    for (testsupport::Refusal& c : cases) {
        c.args.insert(c.args.end(), {"-o", out});
    }
    testsupport::ExpectRefusals(Hanfont, cases, [&](const testsupport::Refusal&) { EXPECT_EQ(ReadFile(out), old); });
    // A PNG cut short: libpng's reason, in hanfont's form.
    const auto outcome = RunProgram(Hanfont, {"import", cut, "-o", out});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err.rfind("hanfont: cannot read PNG (", 0), 0U) << outcome.err;
    const std::string tail = "): " + cut + "\n";
    EXPECT_TRUE(outcome.err.size() > tail.size()
        && outcome.err.compare(outcome.err.size() - tail.size(), tail.size(), tail) == 0)
        << outcome.err;
    EXPECT_EQ(ReadFile(out), old);
}

} // namespace
