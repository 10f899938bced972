// SPDX-License-Identifier: MIT
// import: a font read back from a PNG sheet as sheet -o draws it, at the
// scale it was drawn with.
#include <optional>
#include <string>

#include "hanfont/commands.hpp"
#include "hanfont/convert.hpp"
#include "hanfont/picture.hpp"
#include "hanfont/png.hpp"

namespace hanfont {

namespace {

std::optional<int> ScaleOf(const CellSize& size, int width, int height)
{
    for (int scale = 1; scale <= LargestScale; ++scale) {
        const SheetLayout layout {size, scale};
        if (layout.Width() == width && layout.Height() == height) {
            return scale;
        }
    }
    return std::nullopt;
}

std::string NoSheet(const CellSize& size, int width, int height)
{
    std::string what = "a " + std::to_string(width) + "x" + std::to_string(height) + " image is no sheet of "
        + hangul::SizeName(size) + " cells at any scale from 1 to " + std::to_string(LargestScale);
    std::string fits;
    for (int w = 1; w <= hangul::CellSide; ++w) {
        for (int h = 1; h <= hangul::CellSide; ++h) {
            if (ScaleOf({w, h}, width, height)) {
                fits += (fits.empty() ? " (--size " : " or ") + hangul::SizeName({w, h});
            }
        }
    }
    return what + (fits.empty() ? "" : fits + " would fit)");
}

// Every pixel of a cell is a scale x scale square; its centre gives the
// pixel, and a square that is not all ink or all background is refused
// rather than guessed at. The grid and the shaded slots are not read.
hangul::Font ReadSheet(const Picture& sheet, const SheetLayout& layout, const std::string& path)
{
    hangul::Font font;
    font.size = layout.size;
    const int scale = layout.scale;
    const auto spans = SetSpans();
    for (int row = 0; row < hangul::SetCount; ++row) {
        const SetSpan& span = spans[static_cast<std::size_t>(row)];
        for (int slot = 0; slot < span.cells; ++slot) {
            const int cell = span.firstCell + slot;
            Rows& rows = font.cells[static_cast<std::size_t>(cell)];
            for (int r = 0; r < layout.size.height; ++r) {
                for (int c = 0; c < layout.size.width; ++c) {
                    const int left = layout.Left(slot) + c * scale;
                    const int top = layout.Top(row) + r * scale;
                    const bool ink = sheet.At(left + scale / 2, top + scale / 2) == Pixel::Ink;
                    for (int y = top; y < top + scale; ++y) {
                        for (int x = left; x < left + scale; ++x) {
                            if ((sheet.At(x, y) == Pixel::Ink) != ink) {
                                throw hangul::Failure("cell " + std::to_string(cell) + " pixel (" + std::to_string(c)
                                        + ", " + std::to_string(r) + ") mixes ink and background in its "
                                        + std::to_string(scale) + "x" + std::to_string(scale) + " square at ("
                                        + std::to_string(left) + ", " + std::to_string(top) + ")",
                                    path);
                            }
                        }
                    }
                    if (ink) {
                        rows[static_cast<std::size_t>(r)] |= static_cast<std::uint16_t>(0x8000U >> c);
                    }
                }
            }
        }
    }
    return font;
}

} // namespace

void RunImport(const Request& request)
{
    const CellSize size = request.size.value_or(CellSize {});
    int scale = 0;
    const Picture sheet = ReadPng(request.font, [&](int width, int height) {
        const auto found = ScaleOf(size, width, height);
        if (!found) {
            throw hangul::Failure(NoSheet(size, width, height), request.font);
        }
        scale = *found;
    });
    const bool fullSize = size.width == hangul::CellSide && size.height == hangul::CellSide;
    const FontFormat format = request.to.value_or(fullSize ? FontFormat::Full : FontFormat::Reduced);
    WriteFont(ReadSheet(sheet, {size, scale}, request.font), format, request.output);
}

} // namespace hanfont
