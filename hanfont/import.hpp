// SPDX-License-Identifier: MIT
// Sheets read back into fonts, from a file or from bytes.
#ifndef HANFONT_IMPORT_HPP
#define HANFONT_IMPORT_HPP

#include <functional>
#include <string>

#include "hanfont/picture.hpp"
#include "hanfont/png.hpp"

namespace hanfont {

// Reads the image into rows (ReadPng, DecodePng).
using SheetSource = std::function<void(InkRows& rows)>;

// The font of cells of size in a sheet as sheet -o draws it, at whatever
// scale the image's size shows, read as its rows stream; throws
// hangul::Failure naming path.
hangul::Font ImportSheet(const CellSize& size, const std::string& path, const SheetSource& read);

} // namespace hanfont

#endif
