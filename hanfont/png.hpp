// SPDX-License-Identifier: MIT
// Pictures as PNG files: palette images of two bits a pixel, or one when a
// picture has only ink and background.
#ifndef HANFONT_PNG_HPP
#define HANFONT_PNG_HPP

#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "hanfont/picture.hpp"

namespace hanfont {

// Throws hangul::Failure, naming the size and path, for a picture PNG
// cannot hold or hanfont will not draw.
void CheckPngSize(const Drawing& picture, const std::string& path);

// Encodes the picture on out, row by row as it is drawn; throws
// hangul::Failure naming path.
void EncodePng(const Drawing& picture, std::FILE* out, const std::string& path);

// Checks the size first, then writes the PNG to path.
void WritePng(const Drawing& picture, const std::string& path);

// Runs make, and reports running out of memory as a failure naming path.
template <typename Make>
auto NamingMemoryFailure(const std::string& path, const Make& make) -> decltype(make())
{
    try {
        return make();
    } catch (const std::bad_alloc&) {
        throw hangul::Failure("out of memory", path);
    }
}

// Takes a PNG's ink row by row as it is decoded: one bit a pixel, bit x % 64
// of word x / 64 set where pixel x is dark (grey below half) and opaque.
class InkRows {
public:
    virtual ~InkRows() = default;
    // Sees the size before any pixel is read, and throws to refuse it.
    virtual void Start(int width, int height) = 0;
    // Row y, top to bottom; same says its pixels are those of row y - 1.
    virtual void Row(int y, const std::uint64_t* ink, bool same) = 0;
};

// Reads a PNG of any colour type and bit depth, giving its rows to rows.
// Palette and grey images are read as their samples stream, one row held at
// a time; an interlaced image is held whole, as one bit a pixel, until its
// last pass. Throws hangul::Failure naming path.
void ReadPng(const std::string& path, InkRows& rows);

// The same from a PNG's bytes; path only names it in failures.
void DecodePng(const std::vector<unsigned char>& bytes, InkRows& rows, const std::string& path);

} // namespace hanfont

#endif
