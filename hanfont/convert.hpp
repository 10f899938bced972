// SPDX-License-Identifier: MIT
// Fonts written in the family's three file formats.
#ifndef HANFONT_CONVERT_HPP
#define HANFONT_CONVERT_HPP

#include <string>

#include "hanfont/options.hpp"

namespace hanfont {

// Writes the font to path in format, which must hold its cell size; throws
// hangul::Failure naming path.
void WriteFont(const hangul::Font& font, FontFormat format, const std::string& path);

} // namespace hanfont

#endif
