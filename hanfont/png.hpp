// Pictures as PNG files: palette images of two bits a pixel, or one when a
// picture has only ink and background.
#ifndef HANFONT_PNG_HPP
#define HANFONT_PNG_HPP

#include <cstdio>
#include <string>

#include "hanfont/picture.hpp"

namespace hanfont {

// Throws hangul::Failure, naming the size, for a picture PNG cannot hold or
// hanfont will not draw; path is named when there is nothing to draw.
void CheckPngSize(const Picture& picture, const std::string& path);

// Encodes the picture on out, row by row as it is drawn; throws
// hangul::Failure naming path.
void EncodePng(const Picture& picture, std::FILE* out, const std::string& path);

// Checks the size first, then writes the PNG to path.
void WritePng(const Picture& picture, const std::string& path);

} // namespace hanfont

#endif
