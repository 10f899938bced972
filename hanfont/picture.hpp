// SPDX-License-Identifier: MIT
// Pictures of glyphs: composed text lines and font sheets. A picture is held
// as bands of glyphs and fills, not as pixels: its rows are drawn one at a
// time, packed, when it is written, so memory does not grow with its area.
#ifndef HANFONT_PICTURE_HPP
#define HANFONT_PICTURE_HPP

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hangul/font.hpp"
#include "hangul/typeface.hpp"

namespace hanfont {

using hangul::CellSize;
using hangul::Font;
using hangul::Glyph;
using hangul::Rows;

// The kinds of pixel; each is its own value in a packed row.
enum class Pixel : std::uint8_t { Background, Ink, Grid, Unused };

// A packed row: pixels from the high bits of the first byte on, each
// BitsPerPixel() bits wide, the last byte padded with zero bits.
using RowSink = std::function<void(const std::uint8_t* row, std::uint64_t times)>;

// Whatever is drawn as rows: its size, and its rows top to bottom.
class Drawing {
public:
    virtual ~Drawing() = default;
    virtual std::uint64_t Width() const = 0;
    virtual std::uint64_t Height() const = 0;
    // 1 while only background and ink occur, else 2.
    virtual int BitsPerPixel() const = 0;
    // The largest number of times one row is given at once.
    virtual int LargestScale() const = 0;
    // Gives each distinct row to sink with the number of times it repeats.
    virtual void Draw(const RowSink& sink) const = 0;

    std::uint64_t RowBytes() const { return (Width() * static_cast<std::uint64_t>(BitsPerPixel()) + 7) / 8; }
    // "WxH", for messages.
    std::string SizeName() const;
    // Throws hangul::Failure naming the size and path when a row would take
    // more memory than hanfont allows itself.
    void CheckRowSize(const std::string& path) const;
};

class RowPacker;

class Picture final : public Drawing {
public:
    // Starts a band of glyphRows rows, each drawn as scale pixel rows.
    void StartBand(int glyphRows, int scale);
    // Adds a glyph's top-left width x (band's glyphRows) pixels, ink on
    // paper, every pixel scale x scale.
    void AddGlyph(const Rows& glyph, int width, Pixel paper = Pixel::Background);
    // Adds pixels of one kind across the whole band.
    void AddFill(Pixel pixel, std::uint64_t pixels);

    // Bands narrower than the widest are filled out with background.
    std::uint64_t Width() const override { return width_; }
    std::uint64_t Height() const override { return height_; }
    int BitsPerPixel() const override { return twoBits_ ? 2 : 1; }
    // The largest scale of a band: each of its rows is drawn that often.
    int LargestScale() const override { return largestScale_; }
    void Draw(const RowSink& sink) const override;

private:
    friend class BandStream;
    struct Piece {
        Rows glyph; // used when width > 0
        int width;
        Pixel pixel; // a fill's, or a glyph's paper
        std::uint64_t pixels; // of a fill
    };
    struct Band {
        int glyphRows;
        int scale;
        std::size_t firstPiece;
        std::uint64_t width;
    };

    std::vector<Band> bands_;
    std::vector<Piece> pieces_;
    std::uint64_t width_ = 0;
    std::uint64_t height_ = 0;
    bool twoBits_ = false;
    int largestScale_ = 0;
};

// Draws pictures one after another as rows of one width, each band filled
// out with background: for drawings made a part at a time.
class BandStream {
public:
    BandStream(std::uint64_t width, int bitsPerPixel, const RowSink& sink);
    ~BandStream();
    BandStream(const BandStream&) = delete;
    BandStream& operator=(const BandStream&) = delete;
    void Draw(const Picture& picture);

private:
    std::uint64_t width_;
    std::unique_ptr<RowPacker> packer_;
    const RowSink& sink_;
};

// The pixel x of a packed row.
inline Pixel PixelAt(const std::uint8_t* row, std::uint64_t x, int bitsPerPixel)
{
    const std::uint64_t bit = x * static_cast<std::uint64_t>(bitsPerPixel);
    const int shift = 8 - bitsPerPixel - static_cast<int>(bit % 8);
    return static_cast<Pixel>((row[bit / 8] >> shift) & ((1U << bitsPerPixel) - 1));
}

// UTF-8 text drawn glyph by glyph, each at its width, lines broken at '\n';
// throws hangul::Failure when the text is not UTF-8.
// With wrap > 0 a line wider than wrap pixels is broken too: before a word
// that would reach past it, the spaces at the break dropped, and inside a
// word wider than a whole line; every line holds at least one glyph.
Picture TextPicture(const hangul::Typeface& typeface, const std::string& utf8, int scale, std::uint64_t wrap = 0);

// Where a sheet puts things: one row a glyph set, a slot a cell, slots
// parted by 1-pixel grid lines and the slots after a set's last cell shaded;
// Latin glyphs, if any, follow in rows of their own. A labelled sheet has a
// margin on the left with each row's name (I0-I7, V0-V3, F0-F3, L0-L3) and
// above each group of sets a band with the group's jamo over their columns;
// sheets without labels are read back too.
constexpr int SheetSlots = 28; // the widest glyph set
constexpr int LabelColumns = 8; // glyph pixels of a row's name and the space after it

struct SheetLayout {
    CellSize size;
    int scale;
    int latinRows = 0;
    int latinWidth = 0; // the widest Latin glyph; slots widen to hold it
    bool labelled = true;

    constexpr int SlotWidth() const { return std::max(size.width, latinWidth) * scale + 1; }
    constexpr int SlotHeight() const { return size.height * scale + 1; }
    constexpr int Margin() const { return labelled ? LabelColumns * scale : 0; }
    // The heading bands above a sheet row, one a group that starts at or
    // before it; each is followed by a grid line of its own.
    static constexpr int GroupsUpTo(int row)
    {
        int groups = 0;
        int first = 0;
        for (const hangul::SetGroup& group : hangul::Groups) {
            groups += row >= first ? 1 : 0;
            first += group.sets;
        }
        return groups;
    }
    constexpr int Above(int groups) const { return labelled ? groups * (size.height * scale + 1) - 1 : 0; }
    constexpr int Width() const { return Margin() + 1 + SheetSlots * SlotWidth(); }
    constexpr int Height() const
    {
        return Above(static_cast<int>(hangul::Groups.size())) + 1 + (hangul::SetCount + latinRows) * SlotHeight();
    }
    // The top-left pixel of a cell in its slot.
    constexpr int Left(int slot) const { return Margin() + 1 + slot * SlotWidth(); }
    constexpr int Top(int row) const { return Above(GroupsUpTo(row)) + 1 + row * SlotHeight(); }
};

// A tiny built-in glyph set for labels, LabelHeight pixels high: the digits,
// 'x' and the capitals the labels use (all the hex digits among them).
constexpr int LabelHeight = 5;

// Each character of text as a glyph of its own width, one blank column after
// every one but the last; row 0 of each is row firstRow of the label (rows
// outside the label blank). Throws std::out_of_range for a character the
// set lacks.
std::vector<Glyph> LabelGlyphs(const std::string& text, int firstRow);

// The width of text in label pixels.
int LabelWidth(const std::string& text);

// The glyph sets in file order, one a sheet row: first cell and number of
// cells.
struct SetSpan {
    int firstCell;
    int cells;
    std::string name;
};
std::vector<SetSpan> SetSpans();

// All 360 cells and the Latin glyphs as the layout above places them,
// labelled: the jamo over the columns are the typeface's compatibility jamo.
Picture SheetPicture(const hangul::Typeface& typeface, const std::vector<Glyph>& latin, int scale);

// The glyphs of a sheet row: a set's cells, or SheetSlots Latin glyphs.
std::vector<Glyph> SheetRowGlyphs(const Font& font, const std::vector<Glyph>& latin, int row);

// The widest glyph's width, at least the cell's: a sheet slot's.
int WidestGlyph(const Font& font, const std::vector<Glyph>& latin);

} // namespace hanfont

#endif
