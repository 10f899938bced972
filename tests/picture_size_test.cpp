// SPDX-License-Identifier: MIT
// hanfont sizes -o drawn a line of text at a time: every line at every size
// where it belongs, a label taller than its text, and pictures too large for
// PNG or too wide refused, naming the output, before anything is written;
// running out of memory names the file too.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <png.h>

#include "hangul/font.hpp"
#include "support.hpp"
#include "support_png.hpp"

namespace {

using namespace testsupport;


class PictureSizeTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string full = SampleAt(dir, 16, 16);
};

// At scale 1, sizes 10x12 and 3x1, the text "가", "" and "나다" in three
// lines: margins of 2; labels 5 high, "10x12" 5 glyphs of 3 and 4 spaces,
// 19 wide, "3x1" 11; the widest line is 2 x 10 = 20 pixels, narrower than
// DECIMATE (33) and MERGE (21). So 2 + 19 + 2 + 33 + 2 + 21 + 2 = 81 wide;
// 2 + 5 + 2 high for the headings, then 3 x 12 + 2 for 10x12 and, as its
// label is taller than its 3 x 1 rows of text, 5 + 2 for 3x1: 54.
TEST_F(PictureSizeTest, SizesPngHasEveryLineAtEverySize)
{
    const std::string png = dir.Path("sizes.png");
    const auto run = RunProgram(
        Hanfont, {"sizes", full, "10x12", "3x1", "--scale", "1", "--text", "\xEA\xB0\x80\n\n\xEB\x82\x98\xEB\x8B\xA4", "-o", png});
    ASSERT_EQ(run.status, 0) << run.err;
    const testsupport::GrayPicture picture = testsupport::ReadGray(png);
    ASSERT_EQ(picture.width, 103U); // the AUTO column: 20 wide and a gap of 2 after MERGE's 81
    ASSERT_EQ(picture.height, 54U);

    // The third line of the 10x12 row (from y = 9 + 2 x 12) decimated, at
    // x = 23, is 나다 as pixpare's 10x12 font composes them.
    const std::string decimated = dir.Path("decimated.fnt");
    ASSERT_EQ(RunProgram(Pixpare, {full, decimated, "10", "12"}).status, 0);
    const hangul::Font cells = hangul::LoadFont(decimated, hangul::CellSize {10, 12});
    int inked = 0;
    for (int k = 0; k < 2; ++k) {
        const hangul::Rows glyph = hangul::GlyphOf(cells, k == 0 ? U'나' : U'다');
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 10; ++x) {
                const bool ink = (glyph[static_cast<std::size_t>(y)] & (0x8000 >> x)) != 0;
                inked += ink ? 1 : 0;
                ASSERT_EQ(picture.At(23 + k * 10 + x, 33 + y), ink ? 0 : 255) << x << "," << y;
            }
        }
    }
    EXPECT_GT(inked, 0);
    // The empty second line is background in every column, as wide as the
    // widest line; the unused rest of the column is neither white nor black.
    const std::uint8_t unused = picture.At(0, 0);
    EXPECT_NE(unused, 0);
    EXPECT_NE(unused, 255);
    for (int x : {23, 42, 58, 77, 81, 100}) {
        EXPECT_EQ(picture.At(x, 21), 255) << x;
        EXPECT_EQ(picture.At(x, 32), 255) << x;
    }
    EXPECT_EQ(picture.At(43, 21), unused);
    // The 3x1 row from y = 9 + 38: its text ends after 3 rows, its label
    // "3" (###, ..#, ###, ..#, ###) goes on for 2 more.
    const int top = 9 + 38;
    EXPECT_EQ(picture.At(23, top + 3), unused);
    EXPECT_EQ(picture.At(58, top + 4), unused);
    EXPECT_EQ(picture.At(2, top + 3), unused);
    EXPECT_EQ(picture.At(4, top + 3), 0);
    for (int x = 2; x < 5; ++x) {
        EXPECT_EQ(picture.At(x, top + 4), 0) << x;
    }
    EXPECT_EQ(picture.At(4, top + 5), unused) << "the gap under the row";
}

TEST_F(PictureSizeTest, PicturesTooLargeAreRefusedNamingTheOutput)
{
    if (testsupport::OnWindows) {
        GTEST_SKIP() << "a Windows command line holds at most 32,767 characters, too few for these texts";
    }
    const std::string png = dir.Path("old.png");
    std::vector<std::string> tall = {"sizes", full};
    for (int i = 0; i < 32; ++i) {
        tall.push_back("16x16");
    }
    tall.insert(tall.end(), {"--scale", "64", "--text", std::string(131071, '\n'), "-o", png});
    std::string syllables;
    for (int i = 0; i < 40000; ++i) {
        syllables += "\xEA\xB0\x80"; // 가
    }
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // In units of the scale 64: 32 rows of 131,072 lines of 16 and a gap of
    // 2, under 9 for the headings: 64 x (9 + 32 x (131072 x 16 + 2)) =
    // 4,294,971,968 rows, wider than 2^31 - 1; 98 units wide (2 + 19 + 2 +
    // 33 + 2 + 21 + 2 + 15 + 2, the lines empty). 40,000 syllables of 16 are
    // 640,000 units a column: 64 x (2 + 19 + 2 + 3 x (640000 + 2)) =
    // 122,881,856 pixels of 2 bits, more than 8 MiB a row; 64 x (9 + 16 + 2)
    // = 1,728 high.
    const std::vector<Case> cases = {
        {tall,
            "hanfont: picture of 6272x4294971968 pixels is too large for PNG (at most 2147483647 pixels a side): " + png
                + "\n"},
        {{"sizes", full, "16x16", "--scale", "64", "--text", syllables, "-o", png},
            "hanfont: picture of 122881856x1728 pixels is too wide (at most 33554432 pixels): " + png + "\n"},
    };
    const Bytes old = {'o', 'l', 'd'};
    for (const Case& c : cases) {
        WriteFile(png, old);
        const auto outcome = RunProgram(Hanfont, c.args);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out, "") << "refused before the table";
        EXPECT_EQ(ReadFile(png), old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 2) << "a file was left behind";
    }
}

// An interlaced sheet of 16x16 cells at scale 64, all background: 29,213 x
// 19,475 pixels (a margin of 8 x 64, 28 slots of 1,025 with their grid
// lines; three heading bands and 16 rows of 1,025), one bit a pixel.
void WriteInterlacedSheet(const std::string& path)
{
    const png_uint_32 width = 8 * 64 + 1 + 28 * 1025;
    const png_uint_32 height = 3 * 1025 + 16 * 1025;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::vector<png_byte> white((width + 7) / 8, 0xFF);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_write_row(png, white.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    ASSERT_EQ(std::fclose(out), 0);
}

TEST_F(PictureSizeTest, OutOfMemoryNamesTheFile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than ulimit -v lets this run have";
#endif
    if (testsupport::OnWindows) {
        GTEST_SKIP() << "needs /bin/sh with ulimit -v, which Windows does not have";
    }
    // An interlaced image is held whole, a bit a pixel: 71 MB, more than
    // 40 MB of address space holds.
    const std::string png = dir.Path("interlaced.png");
    WriteInterlacedSheet(png);
    const std::string out = dir.Path("out.fnt");
    const auto run = RunProgram("/bin/sh", {"-c", "ulimit -v 40000 && exec \"$0\" \"$@\"", Hanfont, "import", png, "-o", out});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "hanfont: out of memory: " + png + "\n");
    EXPECT_FALSE(testsupport::Exists(out));
}

} // namespace
