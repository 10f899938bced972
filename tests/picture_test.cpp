// SPDX-License-Identifier: MIT
// hanfont's pictures: how rows are packed, and the sizes a PNG may have.
#include <gtest/gtest.h>

#include <vector>

#include "hanfont/picture.hpp"
#include "hanfont/png.hpp"

namespace {

using hanfont::Picture;
using hanfont::Pixel;

TEST(PictureTest, RowsArePackedFromTheHighBitsAndRepeatedByTheScale)
{
    // Glyph row 1010...: ink, background, ink, each three pixels wide.
    Picture picture;
    picture.StartBand(1, 3);
    picture.AddGlyph(hangul::Rows {0xA000}, 3);
    EXPECT_EQ(picture.BitsPerPixel(), 1);
    picture.AddFill(Pixel::Grid, 2);
    EXPECT_EQ(picture.BitsPerPixel(), 2);
    EXPECT_EQ(picture.SizeName(), "11x3");
    std::vector<std::pair<std::vector<std::uint8_t>, std::uint64_t>> rows;
    picture.Draw([&](const std::uint8_t* row, std::uint64_t times) {
        rows.push_back({{row, row + picture.RowBytes()}, times});
    });
    // 01 01 01 00 | 00 00 01 01 | 01 10 10 and two padding bits.
    const std::vector<std::pair<std::vector<std::uint8_t>, std::uint64_t>> expected = {{{0x54, 0x05, 0x68}, 3}};
    EXPECT_EQ(rows, expected);
}

// A picture width pixels wide of one kind, height rows tall.
Picture Plain(std::uint64_t width, int height, Pixel pixel)
{
    Picture picture;
    picture.StartBand(height, 1);
    picture.AddFill(pixel, width);
    return picture;
}

TEST(PictureTest, PngSizesAreCheckedAtTheirBounds)
{
    struct Case {
        std::uint64_t width;
        int height;
        Pixel pixel;
        std::string message; // empty when the size is allowed
    };
    const std::vector<Case> cases = {
        {1, 2147483647, Pixel::Ink, ""},
        {67108864, 1, Pixel::Ink, ""},
        {67108865, 1, Pixel::Ink, "picture of 67108865x1 pixels is too wide (at most 67108864 pixels)"},
        {33554432, 1, Pixel::Grid, ""},
        {33554433, 1, Pixel::Unused, "picture of 33554433x1 pixels is too wide (at most 33554432 pixels)"},
        {0, 16, Pixel::Ink, "nothing to draw"},
        {16, 0, Pixel::Ink, "nothing to draw"},
    };
    for (const auto& c : cases) {
        const Picture picture = Plain(c.width, c.height, c.pixel);
        try {
            hanfont::CheckPngSize(picture, "out.png");
            EXPECT_EQ(c.message, "") << c.width << "x" << c.height;
        } catch (const hangul::Failure& failure) {
            EXPECT_EQ(failure.what(), c.message) << c.width << "x" << c.height;
            EXPECT_EQ(failure.File(), "out.png") << c.width << "x" << c.height;
        }
    }
    // Two bands of 2^30 rows: one row more than PNG allows.
    Picture tall;
    tall.StartBand(1 << 30, 1);
    tall.AddFill(Pixel::Ink, 1);
    tall.StartBand(1 << 30, 1);
    try {
        hanfont::CheckPngSize(tall, "out.png");
        ADD_FAILURE() << "a picture 2^31 rows tall was allowed";
    } catch (const hangul::Failure& failure) {
        EXPECT_STREQ(
            failure.what(), "picture of 1x2147483648 pixels is too large for PNG (at most 2147483647 pixels a side)");
        EXPECT_EQ(failure.File(), "out.png");
    }
}

} // namespace
