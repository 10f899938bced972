// SPDX-License-Identifier: MIT
#include "hangul/utf8.hpp"

#include "hangul/font.hpp"

namespace hangul {

std::u32string DecodeUtf8(const std::string& text)
{
    const Failure malformed("text is not valid UTF-8", "");
    std::u32string decoded;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t codePoint = 0;
        if (lead < 0x80) {
            length = 1;
            codePoint = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1FU;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0FU;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07U;
        } else {
            throw malformed;
        }
        if (i + static_cast<std::size_t>(length) > text.size()) {
            throw malformed;
        }
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                throw malformed;
            }
            codePoint = codePoint << 6 | (next & 0x3FU);
        }
        // Overlong forms, surrogates and values past Unicode are not text.
        static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < Smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            throw malformed;
        }
        decoded.push_back(codePoint);
        i += static_cast<std::size_t>(length);
    }
    return decoded;
}

std::string EncodeUtf8(const std::u32string& text)
{
    std::string encoded;
    for (const char32_t cp : text) {
        if (cp < 0x80) {
            encoded += static_cast<char>(cp);
        } else if (cp < 0x800) {
            encoded += static_cast<char>(0xC0 | cp >> 6);
            encoded += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            encoded += static_cast<char>(0xE0 | cp >> 12);
            encoded += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            encoded += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            encoded += static_cast<char>(0xF0 | cp >> 18);
            encoded += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            encoded += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            encoded += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return encoded;
}

} // namespace hangul
