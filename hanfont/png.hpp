// Pictures as PNG files.
#ifndef HANFONT_PNG_HPP
#define HANFONT_PNG_HPP

#include <functional>
#include <string>

#include "hanfont/picture.hpp"

namespace hanfont {

// Writes a 2-bit palette PNG of the four kinds of pixel; throws
// hangul::Failure naming path.
void WritePng(const Picture& picture, const std::string& path);

// Reads a PNG of any colour type and bit depth. A pixel is Ink when it is
// dark (grey below half) and opaque, else Background. accept sees the size
// before any pixel is read and throws to refuse it. Throws hangul::Failure
// naming path.
Picture ReadPng(const std::string& path, const std::function<void(int width, int height)>& accept);

} // namespace hanfont

#endif
