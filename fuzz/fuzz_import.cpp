// SPDX-License-Identifier: MIT
// libFuzzer harness: PNG sheets read back into fonts from bytes in memory.
// The first byte picks the cell size; the rest is the PNG.
#include <cstdint>
#include <vector>

#include "hanfont/import.hpp"
#include "hangul/font.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    // Width less one in the low four bits, height less one in the high four.
    const int pick = data[0];
    const hangul::CellSize cell {1 + pick % hangul::CellSide, 1 + pick / hangul::CellSide};
    const std::vector<unsigned char> png(data + 1, data + size);
    try {
        const hangul::Font font = hanfont::ImportSheet(cell, "sheet.png",
            [&](hanfont::InkRows& rows) { hanfont::DecodePng(png, rows, "sheet.png"); });
        if (hangul::EncodeCells(font).empty()) {
            __builtin_trap();
        }
    } catch (const hangul::Failure&) {
        // A refusal is an answer; only crashes and undefined behaviour are faults.
    }
    return 0;
}
