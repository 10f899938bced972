// SPDX-License-Identifier: MIT
// Fonts written in the family's three file formats.
#ifndef HANFONT_CONVERT_HPP
#define HANFONT_CONVERT_HPP

#include <string>

#include "hanfont/options.hpp"

namespace hanfont {

// The format a font of this cell size is written in when none is asked for:
// full-size at 16x16, else reduced.
FontFormat DefaultFormat(const hangul::CellSize& size);

// Refuses, as a command line that makes no sense, a format that cannot hold
// cells of this size.
void CheckFormatHolds(FontFormat format, const hangul::CellSize& size);

// Writes the font to path in format, which must hold its cell size; throws
// hangul::Failure naming path.
void WriteFont(const hangul::Font& font, FontFormat format, const std::string& path);

} // namespace hanfont

#endif
