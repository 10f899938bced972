// SPDX-License-Identifier: MIT
// Sheets read back into fonts, from a file or from bytes.
#ifndef HANFONT_IMPORT_HPP
#define HANFONT_IMPORT_HPP

#include <functional>
#include <string>

#include "hanfont/picture.hpp"
#include "hanfont/png.hpp"

namespace hanfont {

// Reads the image, calling accept with its size first (ReadPng, DecodePng).
using SheetReader = std::function<Image(const std::function<void(int width, int height)>& accept)>;

// The font of cells of size in a sheet as sheet -o draws it, at whatever
// scale the image's size shows; throws hangul::Failure naming path.
hangul::Font ImportSheet(const CellSize& size, const std::string& path, const SheetReader& read);

} // namespace hanfont

#endif
