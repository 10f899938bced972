#include "hanfont/png.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <vector>

#include "hanfont/output.hpp"

namespace hanfont {

namespace {

// PNGs are written with a palette of the four kinds of pixel, two bits each.
constexpr int PaletteBits = 2;
constexpr int PaletteSize = 4;
constexpr int PixelsPerByte = 8 / PaletteBits;

std::uint8_t Grey(Pixel pixel)
{
    switch (pixel) {
    case Pixel::Ink:
        return 0;
    case Pixel::Grid:
        return 160;
    case Pixel::Unused:
        return 208;
    case Pixel::Background:
        break;
    }
    return 255;
}

struct PngMessage {
    char text[128] = "out of memory";
};

// libpng's own handler would print the message; keep it for ours.
extern "C" void KeepPngError(png_structp png, png_const_charp text)
{
    auto* message = static_cast<PngMessage*>(png_get_error_ptr(png));
    std::snprintf(message->text, sizeof message->text, "%s", text);
    png_longjmp(png, 1);
}

extern "C" void IgnorePngWarning(png_structp, png_const_charp) { }

// libpng's own writer reports a failed write without its reason.
extern "C" void WritePngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, out) != length) {
        png_error(png, std::strerror(errno));
    }
}

extern "C" void FlushPng(png_structp) { }

// libpng reports errors by longjmp; this is the one frame that catches them,
// and it holds nothing that needs destroying.
bool EncodePng(const Picture& picture, std::FILE* out, std::vector<png_byte>& row, PngMessage& message)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, KeepPngError, IgnorePngWarning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, WritePngBytes, FlushPng);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()), static_cast<png_uint_32>(picture.Height()),
        PaletteBits, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[PaletteSize];
    for (int i = 0; i < PaletteSize; ++i) {
        const std::uint8_t grey = Grey(static_cast<Pixel>(i));
        palette[i] = {grey, grey, grey};
    }
    png_set_PLTE(png, info, palette, PaletteSize);
    png_write_info(png, info);
    for (int y = 0; y < picture.Height(); ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < picture.Width(); ++x) {
            const auto index = static_cast<unsigned>(picture.At(x, y));
            const int shift = 8 - PaletteBits * (x % PixelsPerByte + 1);
            row[static_cast<std::size_t>(x / PixelsPerByte)] |= static_cast<png_byte>(index << shift);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void WritePng(const Picture& picture, const std::string& path)
{
    if (picture.Width() == 0 || picture.Height() == 0) {
        throw hangul::Failure("nothing to draw", path);
    }
    std::vector<png_byte> row(static_cast<std::size_t>((picture.Width() + PixelsPerByte - 1) / PixelsPerByte));
    WriteOutput(path, "PNG", [&](std::FILE* out) {
        PngMessage message;
        if (!EncodePng(picture, out, row, message)) {
            throw hangul::Failure(std::string("cannot write PNG (") + message.text + ")", path);
        }
    });
}

} // namespace hanfont
