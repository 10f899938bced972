// SPDX-License-Identifier: MIT
// UTF-8 text as code points.
#ifndef HANGUL_UTF8_HPP
#define HANGUL_UTF8_HPP

#include <string>

namespace hangul {

// Throws Failure on a malformed sequence: overlong forms, surrogates, values
// past U+10FFFF, stray or missing continuation bytes.
std::u32string DecodeUtf8(const std::string& text);

// A code point (at most U+10FFFF, no surrogate) as UTF-8.
std::string EncodeUtf8(char32_t codePoint);

} // namespace hangul

#endif
