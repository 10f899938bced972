// SPDX-License-Identifier: MIT
// Export of a font as BDF 2.1: the syllables, the compatibility jamo, the
// space or the Latin glyphs, and the hollow box as the default character.
#ifndef HANFONT_BDF_HPP
#define HANFONT_BDF_HPP

#include <cstdio>
#include <string>

#include "hangul/typeface.hpp"

namespace hanfont {

// Writes the BDF font on stream (errors stay in the stream's flag); family
// names it in the font's properties, copyright (may be empty) is its
// COPYRIGHT and NOTICE.
void WriteBdf(
    std::FILE* stream, const hangul::Typeface& typeface, const std::string& family, const std::string& copyright);

} // namespace hanfont

#endif
