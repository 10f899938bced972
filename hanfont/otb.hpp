// SPDX-License-Identifier: MIT
// Export of a font as an OpenType bitmap font: one strike of the cell size,
// no outlines.
#ifndef HANFONT_OTB_HPP
#define HANFONT_OTB_HPP

#include <string>

#include "hangul/typeface.hpp"

namespace hanfont {

// Writes output; copyright (may be empty) is the font's copyright name.
void WriteOtb(const hangul::Typeface& typeface, const std::string& family, const std::string& copyright,
    const std::string& output);

} // namespace hanfont

#endif
