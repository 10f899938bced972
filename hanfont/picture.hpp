// Pictures of glyphs: composed text lines and font sheets, and their
// output as text for a terminal.
#ifndef HANFONT_PICTURE_HPP
#define HANFONT_PICTURE_HPP

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "hangul/font.hpp"
#include "hangul/typeface.hpp"

namespace hanfont {

using hangul::CellSize;
using hangul::Font;
using hangul::Glyph;
using hangul::Rows;

enum class Pixel : std::uint8_t { Background, Ink, Grid, Unused };

class Picture {
public:
    Picture(int width, int height, Pixel fill = Pixel::Background)
        : width_(width)
        , height_(height)
        , pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill)
    {
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    Pixel At(int x, int y) const { return pixels_[Index(x, y)]; }
    void Set(int x, int y, Pixel pixel) { pixels_[Index(x, y)] = pixel; }

    // Draws the glyph's width x height pixels with their top-left corner at
    // (x, y), every pixel a scale x scale square.
    void Draw(const Rows& glyph, const CellSize& size, int x, int y, int scale);

private:
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

// UTF-8 text drawn glyph by glyph, each at its width, lines broken at '\n';
// throws hangul::Failure when the text is not UTF-8.
Picture TextPicture(const hangul::Typeface& typeface, const std::string& utf8, int scale);

// Where a sheet puts things: one row a glyph set, a slot a cell, slots
// parted by 1-pixel grid lines and the slots after a set's last cell shaded;
// Latin glyphs, if any, follow in rows of their own.
constexpr int SheetSlots = 28; // the widest glyph set

struct SheetLayout {
    CellSize size;
    int scale;
    int latinRows = 0;
    int latinWidth = 0; // the widest Latin glyph; slots widen to hold it

    int SlotWidth() const { return std::max(size.width, latinWidth) * scale + 1; }
    int SlotHeight() const { return size.height * scale + 1; }
    int Width() const { return 1 + SheetSlots * SlotWidth(); }
    int Height() const { return 1 + (hangul::SetCount + latinRows) * SlotHeight(); }
    // The top-left pixel of a cell in its slot.
    int Left(int slot) const { return 1 + slot * SlotWidth(); }
    int Top(int row) const { return 1 + row * SlotHeight(); }
};

// The glyph sets in file order, one a sheet row: first cell and number of
// cells.
struct SetSpan {
    int firstCell;
    int cells;
    std::string name;
};
std::vector<SetSpan> SetSpans();

// All 360 cells and the Latin glyphs as the layout above places them.
Picture SheetPicture(const Font& font, const std::vector<Glyph>& latin, int scale);

// The sets and the Latin glyphs drawn for a terminal of the given width,
// with half blocks.
std::string SheetText(const Font& font, const std::vector<Glyph>& latin, int scale, int columns);

// Two pixel rows a line with the half blocks ▀ ▄ █ and space.
std::string HalfBlocks(const Picture& picture);

// One line a pixel row, '#' for ink and '.' for anything else.
std::string Ascii(const Picture& picture);

} // namespace hanfont

#endif
