// SPDX-License-Identifier: MIT
// import: a font read back from a PNG sheet as sheet -o draws it, at the
// scale it was drawn with.
#include "hanfont/import.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "hanfont/commands.hpp"
#include "hanfont/output.hpp"

namespace hanfont {

namespace {

// The most Latin rows a sheet has: the 95 glyphs U+0020-U+007E.
constexpr int LargestLatinRows
    = static_cast<int>((hangul::LastLatin - hangul::FirstLatin + 1 + SheetSlots - 1) / SheetSlots);

// Every sheet's sizes are ints: the largest has the widest slots, the most
// Latin rows and the largest scale.
constexpr SheetLayout Largest {{hangul::CellSide, hangul::CellSide}, MaxScale, LargestLatinRows, hangul::CellSide};
static_assert(Largest.Width() < (1 << 16) && Largest.Height() < (1 << 16), "sheet sizes fit an int with room to spare");

// Every layout sheet -o draws or drew for cells of size, whose cells are
// where no other such layout of the same image size has them: labelled and
// unlabelled, with Latin rows of any width and without, at every scale. The
// few image sizes two layouts share (tiny cells beside wider Latin glyphs)
// are read as the sheet without Latin rows.
std::optional<SheetLayout> LayoutOf(const CellSize& size, int width, int height)
{
    for (int latinRows = 0; latinRows <= LargestLatinRows; ++latinRows) {
        for (bool labelled : {true, false}) {
            for (int scale = 1; scale <= MaxScale; ++scale) {
                const int widest = latinRows == 0 ? size.width : hangul::CellSide;
                for (int latinWidth = size.width; latinWidth <= widest; ++latinWidth) {
                    const SheetLayout layout {size, scale, latinRows, latinWidth, labelled};
                    if (layout.Width() == width && layout.Height() == height) {
                        return layout;
                    }
                }
            }
        }
    }
    return std::nullopt;
}

std::string NoSheet(const CellSize& size, int width, int height)
{
    std::string what = "a " + std::to_string(width) + "x" + std::to_string(height) + " image is no sheet of "
        + hangul::SizeName(size) + " cells at any scale from 1 to " + std::to_string(MaxScale);
    std::string fits;
    for (int w = 1; w <= hangul::CellSide; ++w) {
        for (int h = 1; h <= hangul::CellSide; ++h) {
            if (LayoutOf({w, h}, width, height)) {
                fits += (fits.empty() ? " (--size " : " or ") + hangul::SizeName({w, h});
            }
        }
    }
    return what + (fits.empty() ? "" : fits + " would fit)");
}

// Whether the count pixels of an ink row from pixel first on are all ink or
// all background, and which.
bool Uniform(const std::uint64_t* ink, int first, int count, bool& value)
{
    constexpr int WordBits = 64;
    value = (ink[first / WordBits] >> (first % WordBits) & 1U) != 0;
    const std::uint64_t want = value ? ~std::uint64_t {0} : 0;
    for (int x = first; x < first + count;) {
        const int bit = x % WordBits;
        const int take = std::min(WordBits - bit, first + count - x);
        const std::uint64_t mask = (take == WordBits ? ~std::uint64_t {0} : ((std::uint64_t {1} << take) - 1)) << bit;
        if (((ink[x / WordBits] ^ want) & mask) != 0) {
            return false;
        }
        x += take;
    }
    return true;
}

// Reads the cells as the rows stream. Every pixel of a cell is a scale x
// scale square, all ink or all background: a square that mixes them is
// refused rather than guessed at. The grid, the shaded slots and the labels
// are not read.
class SheetReader final : public InkRows {
public:
    SheetReader(const CellSize& size, std::string path)
        : size_(size)
        , path_(std::move(path))
    {
        font_.size = size;
    }

    const hangul::Font& Font() const { return font_; }

    void Start(int width, int height) override
    {
        const auto layout = LayoutOf(size_, width, height);
        if (!layout) {
            throw hangul::Failure(NoSheet(size_, width, height), path_);
        }
        layout_ = *layout;
        // Which set row and cell pixel row each image row is in, if any.
        squareOf_.assign(static_cast<std::size_t>(height), -1);
        for (int row = 0; row < hangul::SetCount; ++row) {
            for (int r = 0; r < size_.height; ++r) {
                const int top = layout_.Top(row) + r * layout_.scale;
                for (int y = top; y < top + layout_.scale; ++y) {
                    squareOf_[static_cast<std::size_t>(y)] = row * hangul::CellSide + r;
                }
            }
        }
    }

    void Row(int y, const std::uint64_t* ink, bool same) override
    {
        const int square = squareOf_[static_cast<std::size_t>(y)];
        if (square < 0) {
            return;
        }
        const int row = square / hangul::CellSide;
        const int r = square % hangul::CellSide;
        const int top = layout_.Top(row) + r * layout_.scale;
        // A row like the one above it in the same squares says nothing new.
        if (same && y > top) {
            return;
        }
        const SetSpan& span = spans_[static_cast<std::size_t>(row)];
        for (int slot = 0; slot < span.cells; ++slot) {
            const int cell = span.firstCell + slot;
            std::uint16_t& bits = font_.cells[static_cast<std::size_t>(cell)][static_cast<std::size_t>(r)];
            for (int c = 0; c < size_.width; ++c) {
                const int left = layout_.Left(slot) + c * layout_.scale;
                const auto pixel = static_cast<std::uint16_t>(0x8000U >> c);
                bool dark = false;
                const bool uniform = Uniform(ink, left, layout_.scale, dark);
                if (!uniform || (y > top && dark != ((bits & pixel) != 0))) {
                    Mixed(cell, c, r, left, top);
                }
                if (dark) {
                    bits = static_cast<std::uint16_t>(bits | pixel);
                }
            }
        }
    }

private:
    [[noreturn]] void Mixed(int cell, int c, int r, int left, int top) const
    {
        const std::string scale = std::to_string(layout_.scale);
        throw hangul::Failure("cell " + std::to_string(cell) + " pixel (" + std::to_string(c) + ", "
                + std::to_string(r) + ") mixes ink and background in its " + scale + "x" + scale + " square at ("
                + std::to_string(left) + ", " + std::to_string(top) + ")",
            path_);
    }

    CellSize size_;
    std::string path_;
    SheetLayout layout_ {};
    std::vector<int> squareOf_;
    const std::vector<SetSpan> spans_ = SetSpans();
    hangul::Font font_;
};

} // namespace

hangul::Font ImportSheet(const CellSize& size, const std::string& path, const SheetSource& read)
{
    SheetReader reader(size, path);
    NamingMemoryFailure(path, [&] { read(reader); });
    return reader.Font();
}

void RunImport(const Request& request)
{
    const CellSize size = request.size.value_or(CellSize {});
    const FontFormat format = request.to.value_or(hangul::DefaultFormat(size));
    const hangul::Font font = ImportSheet(size, request.font, [&](InkRows& rows) { ReadPng(request.font, rows); });
    WriteFont(font, format, request.output);
}

} // namespace hanfont
