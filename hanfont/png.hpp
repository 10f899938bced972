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

// A PNG as read, a byte a pixel.
class Image {
public:
    Image(int width, int height)
        : width_(width)
        , height_(height)
        , pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Pixel::Background)
    {
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    Pixel At(int x, int y) const { return pixels_[Index(x, y)]; }
    void Set(int x, int y, Pixel pixel) { pixels_[Index(x, y)] = pixel; }

private:
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

// Reads a PNG of any colour type and bit depth. A pixel is Ink when it is
// dark (grey below half) and opaque, else Background. accept sees the size
// before any pixel is read and throws to refuse it. Throws hangul::Failure
// naming path.
Image ReadPng(const std::string& path, const std::function<void(int width, int height)>& accept);

} // namespace hanfont

#endif
