// SPDX-License-Identifier: MIT
// UTF-8 text as code points.
#ifndef HANGUL_UTF8_HPP
#define HANGUL_UTF8_HPP

#include <string>

namespace hangul {

// Throws Failure on a malformed sequence: overlong forms, surrogates, values
// past U+10FFFF, stray or missing continuation bytes.
std::u32string DecodeUtf8(const std::string& text);

// Code points (each a scalar value) as UTF-8.
std::string EncodeUtf8(const std::u32string& text);

} // namespace hangul

#endif
