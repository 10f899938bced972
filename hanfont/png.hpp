// SPDX-License-Identifier: MIT
// Pictures as PNG files: palette images of two bits a pixel, or one when a
// picture has only ink and background.
#ifndef HANFONT_PNG_HPP
#define HANFONT_PNG_HPP

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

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

// A PNG as read: one bit a pixel, set for ink.
class Image {
public:
    Image(int width, int height)
        : width_(width)
        , height_(height)
        , words_((static_cast<std::size_t>(width) + WordBits - 1) / WordBits)
        , bits_(words_ * static_cast<std::size_t>(height))
    {
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Ink(int x, int y) const { return (bits_[Word(x, y)] >> (static_cast<unsigned>(x) % WordBits) & 1U) != 0; }
    void SetInk(int x, int y) { bits_[Word(x, y)] |= std::uint64_t {1} << (static_cast<unsigned>(x) % WordBits); }

private:
    static constexpr std::size_t WordBits = 64;
    std::size_t Word(int x, int y) const
    {
        return static_cast<std::size_t>(y) * words_ + static_cast<std::size_t>(x) / WordBits;
    }

    int width_;
    int height_;
    std::size_t words_; // a row
    std::vector<std::uint64_t> bits_;
};

// Reads a PNG of any colour type and bit depth, row by row. A pixel is ink
// when it is dark (grey below half) and opaque. accept sees the size before
// any pixel is read and throws to refuse it. Throws hangul::Failure naming
// path.
Image ReadPng(const std::string& path, const std::function<void(int width, int height)>& accept);

// The same from a PNG's bytes; path only names it in failures.
Image DecodePng(const std::vector<unsigned char>& bytes, const std::function<void(int width, int height)>& accept,
    const std::string& path);

} // namespace hanfont

#endif
