// SPDX-License-Identifier: MIT
// libFuzzer harness: the BDF and .hex reader on bytes in memory, and the
// derivation of the jamo cells from what it reads.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "hangul/bitmapfont.hpp"
#include "hangul/derive.hpp"
#include "hangul/font.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // fmemopen reads the bytes in place; nothing touches a file.
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (file == nullptr) {
        return 0;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
    try {
        const hangul::BitmapFont font = hangul::ReadBitmapFont(file, "font", hangul::SyllableRange);
        const hangul::DerivedFont derived = hangul::Derive(font, "font", hangul::DefaultWeights());
        if (hangul::EncodeCells(derived.font).empty()) {
            __builtin_trap();
        }
    } catch (const hangul::Failure&) {
        // A refusal is an answer; only crashes and undefined behaviour are faults.
    }
    return 0;
}
