// SPDX-License-Identifier: MIT
// The font as TrueType outlines: every pixel run a square-cornered contour on
// the pixel grid, every syllable a composite of its jamo cells' glyphs.
#ifndef HANFONT_TTF_HPP
#define HANFONT_TTF_HPP

#include <string>
#include <vector>

#include "hangul/typeface.hpp"

namespace hanfont {

// The TrueType font file of typeface; family and copyright (may be empty)
// go into its name table. Throws hangul::Failure when they do not fit there.
std::vector<unsigned char> TrueTypeFont(
    const hangul::Typeface& typeface, const std::string& family, const std::string& copyright);

} // namespace hanfont

#endif
