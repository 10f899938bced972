// SPDX-License-Identifier: MIT
// libFuzzer harness: a --latin font (BDF or .hex) read from bytes in memory
// beside a blank font of any cell size, then drawn and exported as BDF.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "hanfont/bdf.hpp"
#include "hanfont/picture.hpp"
#include "hanfont/png.hpp"
#include "hangul/bitmapfont.hpp"
#include "hangul/font.hpp"
#include "hangul/typeface.hpp"

namespace {

// The input: cell width, cell height, then the Latin font's bytes.
constexpr std::size_t HeaderBytes = 2;

std::FILE* Sink()
{
    static std::FILE* const sink = std::fopen("/dev/null", "wb");
    return sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size <= HeaderBytes || Sink() == nullptr) {
        return 0;
    }
    hangul::Font font;
    font.size = {1 + data[0] % hangul::CellSide, 1 + data[1] % hangul::CellSide};
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data + HeaderBytes), size - HeaderBytes, "rb");
    if (file == nullptr) {
        return 0;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
    try {
        const hangul::BitmapFont latin
            = hangul::ReadBitmapFont(file, "latin", {hangul::FirstLatin, hangul::LastLatin});
        hangul::Typeface typeface(font);
        typeface.AddLatin(latin, "latin");
        if (typeface.Descent() < 0 || typeface.Descent() > font.size.height) {
            __builtin_trap();
        }
        hanfont::EncodePng(hanfont::TextPicture(typeface, "Ag 한 ~{|}", 2), Sink(), "text.png");
        hanfont::WriteBdf(Sink(), typeface, "fuzz", "");
    } catch (const hangul::Failure&) {
        // A refusal is an answer; only crashes and undefined behaviour are faults.
    }
    return 0;
}
