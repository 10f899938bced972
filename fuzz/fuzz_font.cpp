// SPDX-License-Identifier: MIT
// libFuzzer harness: a font of every kind read from bytes, then drawn as a
// sheet and as text (PNG and terminal) and exported as BDF, all in memory
// (the outputs go to /dev/null).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hanfont/bdf.hpp"
#include "hanfont/picture.hpp"
#include "hanfont/png.hpp"
#include "hanfont/terminal.hpp"
#include "hangul/font.hpp"
#include "hangul/typeface.hpp"

namespace {

// The input: kind, scales, cell width, cell height, columns, text length,
// the text, then the font file's bytes.
constexpr std::size_t HeaderBytes = 6;
// Small pictures keep the runs fast; the text scales reach both ways of
// packing a glyph (by table, and pixel by pixel past 8 bits a glyph pixel).
constexpr int LargestSheetScale = 2;
constexpr std::array<int, 4> TextScales = {1, 2, 3, 9};
constexpr std::size_t LongestText = 32;
// Bits of the kind byte that ask for the BDF export, which draws every
// syllable and so is slow: one input in eight.
constexpr std::uint8_t BdfBits = 0x38;
constexpr std::uint8_t SheetBit = 0x40; // the sheets are the next slowest

std::FILE* Sink()
{
    static std::FILE* const sink = std::fopen("/dev/null", "wb");
    return sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < HeaderBytes || Sink() == nullptr) {
        return 0;
    }
    const std::uint8_t kind = data[0];
    const int sheetScale = 1 + data[1] % LargestSheetScale;
    const int textScale = TextScales[data[1] / LargestSheetScale % TextScales.size()];
    const hangul::CellSize cell {1 + data[2] % hangul::CellSide, 1 + data[3] % hangul::CellSide};
    const int columns = data[4] * 4;
    const std::size_t textBytes = std::min<std::size_t>(data[5] % LongestText, size - HeaderBytes);
    const std::string text(data + HeaderBytes, data + HeaderBytes + textBytes);
    std::vector<unsigned char> file(data + HeaderBytes + textBytes, data + size);

    // Most random lengths fit no font; the low bits make the bytes one that
    // loads, the next bit asks for a cell size whatever the file is.
    std::optional<hangul::CellSize> wanted;
    switch (kind % 4) {
    case 1:
        file.resize(hangul::FontBytes);
        break;
    case 2:
        file.insert(file.begin(), hangul::IyagiHeader, hangul::IyagiHeader + hangul::IyagiHeaderLength);
        file.resize(std::max(file.size(), hangul::IyagiMinimumBytes));
        break;
    case 3:
        wanted = cell;
        file.resize(hangul::CellCount * hangul::RowBytes(cell) * static_cast<std::size_t>(cell.height));
        break;
    default:
        break;
    }
    if ((kind & 4) != 0) {
        wanted = cell;
    }
    try {
        const hangul::Font font = hangul::DecodeFont(file, wanted, "font");
        const hangul::Typeface typeface(font);
        if ((kind & SheetBit) != 0) {
            hanfont::EncodePng(hanfont::SheetPicture(typeface, {}, sheetScale), Sink(), "sheet.png");
            hanfont::PrintSheet(font, {}, sheetScale, columns, Sink());
        }
        const hanfont::Picture picture = hanfont::TextPicture(typeface, text, textScale);
        hanfont::PrintHalfBlocks(picture, Sink());
        // The text again, wrapped at the terminal's columns.
        hanfont::PrintAscii(hanfont::TextPicture(typeface, text, textScale, static_cast<std::uint64_t>(columns)), Sink());
        hanfont::PrintAscii(picture, Sink());
        hanfont::EncodePng(picture, Sink(), "text.png");
        if ((kind & BdfBits) == BdfBits) {
            hanfont::WriteBdf(Sink(), typeface, "fuzz", "");
        }
    } catch (const hangul::Failure&) {
        // A refusal is an answer; only crashes and undefined behaviour are faults.
    }
    return 0;
}
