// SPDX-License-Identifier: MIT
// Sheets read back: labelled sheets with and without Latin rows at many cell
// sizes and scales, sheets without labels as earlier versions drew them,
// and `sheet --latin` through the program.
#include <gtest/gtest.h>

#include <png.h>

#include <random>
#include <string>
#include <vector>

#include "hanfont/import.hpp"
#include "hanfont/picture.hpp"
#include "hanfont/png.hpp"
#include "hangul/layout.hpp"
#include "hangul/typeface.hpp"
#include "support.hpp"

namespace {

using hangul::CellSize;
using hangul::Font;
using hangul::Glyph;
using namespace testsupport;

// Random ink within the top-left width x height pixels of each row.
hangul::Rows RandomRows(std::mt19937& random, int width, int height)
{
    hangul::Rows rows {};
    const auto mask = static_cast<std::uint16_t>(0xFFFF0000U >> width);
    for (int r = 0; r < height; ++r) {
        rows[static_cast<std::size_t>(r)] = static_cast<std::uint16_t>(random() & mask);
    }
    return rows;
}

Font RandomFont(const CellSize& size, unsigned seed)
{
    std::mt19937 random(seed);
    Font font;
    font.size = size;
    for (auto& cell : font.cells) {
        cell = RandomRows(random, size.width, size.height);
    }
    return font;
}

// A sheet's contents: its cell size, scale and Latin glyphs.
struct SheetCase {
    CellSize size;
    int scale;
    int latinGlyphs;
    int latinWidth;

    std::string Name() const
    {
        return hangul::SizeName(size) + " at scale " + std::to_string(scale) + " with " + std::to_string(latinGlyphs)
            + " Latin glyphs";
    }
    std::vector<Glyph> Latin(unsigned seed) const
    {
        std::mt19937 random(seed);
        std::vector<Glyph> latin;
        for (int g = 0; g < latinGlyphs; ++g) {
            latin.push_back({latinWidth, RandomRows(random, latinWidth, size.height)});
        }
        return latin;
    }
};

Font Import(const CellSize& size, const std::string& png)
{
    return hanfont::ImportSheet(size, png, [&](hanfont::InkRows& rows) { hanfont::ReadPng(png, rows); });
}

TEST(SheetImportTest, LabelledSheetsComeBackExactly)
{
    // Latin rows of 1 to 4, glyphs narrower than, as wide as and wider than
    // the cell; cells too short for the row names (4x3, 1x1).
    const std::vector<SheetCase> cases = {
        {{16, 16}, 1, 0, 0},
        {{16, 16}, 3, 95, 8},
        {{16, 16}, 17, 0, 0},
        {{10, 12}, 2, 95, 6},
        {{10, 12}, 5, 29, 16},
        {{8, 14}, 4, 10, 8},
        {{3, 5}, 7, 0, 0},
        {{4, 3}, 2, 57, 4},
        {{1, 1}, 1, 0, 0},
        {{16, 1}, 9, 0, 0},
    };
    ScratchDir dir;
    unsigned seed = 1;
    for (const SheetCase& c : cases) {
        const Font font = RandomFont(c.size, seed++);
        const std::string png = dir.Path("sheet.png");
        hanfont::WritePng(hanfont::SheetPicture(hangul::Typeface(font), c.Latin(seed++), c.scale), png);
        EXPECT_EQ(Import(c.size, png).cells, font.cells) << c.Name();
    }
}

// A sheet as versions before the labels drew it: a 1-pixel grid line
// (grey 160) before every slot and row, the slots after a set's last cell
// grey 208, Latin glyphs in rows of 28 after the sets, written as 8-bit grey.
std::string UnlabelledSheet(const ScratchDir& dir, const Font& font, const std::vector<Glyph>& latin, int scale)
{
    const int cells[] = {20, 20, 20, 20, 20, 20, 20, 20, 22, 22, 22, 22, 28, 28, 28, 28};
    int slotGlyph = font.size.width;
    for (const Glyph& glyph : latin) {
        slotGlyph = std::max(slotGlyph, glyph.width);
    }
    const int latinRows = static_cast<int>(latin.size() + 27) / 28;
    const int slotWidth = slotGlyph * scale + 1;
    const int slotHeight = font.size.height * scale + 1;
    const int width = 1 + 28 * slotWidth;
    const int height = 1 + (16 + latinRows) * slotHeight;
    std::vector<png_byte> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 160);
    int cell = 0;
    for (int row = 0; row < 16 + latinRows; ++row) {
        for (int slot = 0; slot < 28; ++slot) {
            Glyph glyph {0, {}};
            if (row < 16 && slot < cells[row]) {
                glyph = {font.size.width, font.cells[static_cast<std::size_t>(cell++)]};
            } else if (row >= 16 && static_cast<std::size_t>((row - 16) * 28 + slot) < latin.size()) {
                glyph = latin[static_cast<std::size_t>((row - 16) * 28 + slot)];
            }
            const bool used = glyph.width > 0;
            for (int y = 0; y < slotHeight - 1; ++y) {
                for (int x = 0; x < slotWidth - 1; ++x) {
                    const bool ink = x / scale < glyph.width
                        && (glyph.rows[static_cast<std::size_t>(y / scale)] & (0x8000U >> (x / scale))) != 0;
                    pixels[static_cast<std::size_t>(1 + row * slotHeight + y) * static_cast<std::size_t>(width)
                        + static_cast<std::size_t>(1 + slot * slotWidth + x)]
                        = ink ? 0 : used ? 255 : 208;
                }
            }
        }
    }
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_GRAY;
    const std::string path = dir.Path("unlabelled.png");
    EXPECT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr), 0) << image.message;
    return path;
}

TEST(SheetImportTest, SheetsWithoutLabelsAreStillRead)
{
    const std::vector<SheetCase> cases = {
        {{16, 16}, 1, 0, 0},
        {{16, 16}, 4, 0, 0},
        {{10, 12}, 3, 0, 0},
        {{16, 16}, 2, 95, 8},
        {{10, 12}, 1, 95, 6},
        {{5, 6}, 8, 0, 0},
    };
    ScratchDir dir;
    unsigned seed = 100;
    for (const SheetCase& c : cases) {
        const Font font = RandomFont(c.size, seed++);
        EXPECT_EQ(Import(c.size, UnlabelledSheet(dir, font, c.Latin(seed++), c.scale)).cells, font.cells) << c.Name();
    }
}

TEST(SheetImportTest, SheetWithLatinThroughTheProgram)
{
    ScratchDir dir;
    const std::string full = SampleAt(dir, 16, 16);
    for (int scale : {1, 2, 5}) {
        const std::string png = dir.Path("latin" + std::to_string(scale) + ".png");
        const auto drawn
            = RunProgram(Hanfont, {"sheet", full, "--latin", SampleAscii, "--scale", std::to_string(scale), "-o", png});
        ASSERT_EQ(drawn.status, 0) << drawn.err;
        const std::string back = dir.Path("back.fnt");
        const auto imported = RunProgram(Hanfont, {"import", png, "-o", back});
        EXPECT_EQ(imported.status, 0) << "scale " << scale << ": " << imported.err;
        EXPECT_EQ(ReadFile(back), ReadFile(full)) << "scale " << scale;
    }
}

} // namespace
