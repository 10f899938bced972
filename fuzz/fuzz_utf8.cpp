// SPDX-License-Identifier: MIT
// libFuzzer harness: the UTF-8 decoder. What it accepts must be Unicode
// scalar values that encode back to exactly the bytes given.
#include <cstdint>
#include <string>

#include "hangul/font.hpp"
#include "hangul/utf8.hpp"

namespace {

std::string Encode(const std::u32string& text)
{
    std::string bytes;
    for (const char32_t c : text) {
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | c >> 6);
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xE0 | c >> 12);
            bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | c >> 18);
            bytes += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(data, data + size);
    std::u32string text;
    try {
        text = hangul::DecodeUtf8(bytes);
    } catch (const hangul::Failure&) {
        return 0;
    }
    for (const char32_t c : text) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            __builtin_trap();
        }
    }
    if (Encode(text) != bytes) {
        __builtin_trap();
    }
    return 0;
}
