// SPDX-License-Identifier: MIT
// import: a font read back from a PNG sheet as sheet -o draws it, at the
// scale it was drawn with.
#include "hanfont/import.hpp"

#include <optional>
#include <string>

#include "hanfont/commands.hpp"
#include "hanfont/convert.hpp"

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
hangul::Font ReadSheet(const Image& sheet, const SheetLayout& layout, const std::string& path)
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
                    const bool ink = sheet.Ink(left + scale / 2, top + scale / 2);
                    for (int y = top; y < top + scale; ++y) {
                        for (int x = left; x < left + scale; ++x) {
                            if (sheet.Ink(x, y) != ink) {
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

hangul::Font ImportSheet(const CellSize& size, const std::string& path, const SheetReader& read)
{
    int scale = 0;
    const Image sheet = read([&](int width, int height) {
        const auto found = ScaleOf(size, width, height);
        if (!found) {
            throw hangul::Failure(NoSheet(size, width, height), path);
        }
        scale = *found;
    });
    return ReadSheet(sheet, {size, scale}, path);
}

void RunImport(const Request& request)
{
    const CellSize size = request.size.value_or(CellSize {});
    const FontFormat format = request.to.value_or(DefaultFormat(size));
    CheckFormatHolds(format, size);
    const hangul::Font font = ImportSheet(
        size, request.font, [&](const std::function<void(int, int)>& accept) { return ReadPng(request.font, accept); });
    WriteFont(font, format, request.output);
}

} // namespace hanfont
