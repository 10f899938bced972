// Pictures as PNG files.
#ifndef HANFONT_PNG_HPP
#define HANFONT_PNG_HPP

#include <string>

#include "hanfont/picture.hpp"

namespace hanfont {

// Writes a 2-bit palette PNG of the four kinds of pixel; throws
// hangul::Failure naming path.
void WritePng(const Picture& picture, const std::string& path);

} // namespace hanfont

#endif
