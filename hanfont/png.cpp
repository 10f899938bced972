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

// Read as 8-bit grey and alpha: ink is darker than half and fully opaque.
constexpr png_byte HalfGrey = 128;
constexpr png_byte Opaque = 255;
constexpr std::size_t GreyAlphaBytes = 2;
constexpr std::size_t SignatureBytes = 8;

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

// Closes the file and frees what libpng holds for the image however the read
// ends.
class PngSource {
public:
    explicit PngSource(std::FILE* in)
        : file(in)
    {
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngSource()
    {
        png_image_free(&image);
        std::fclose(file);
    }
    PngSource(const PngSource&) = delete;
    PngSource& operator=(const PngSource&) = delete;

    std::FILE* file;
    png_image image {};
};

} // namespace

Picture ReadPng(const std::string& path, const std::function<void(int width, int height)>& accept)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        throw hangul::Failure(std::strerror(errno), path);
    }
    PngSource source(in);
    png_byte signature[SignatureBytes];
    const std::size_t got = std::fread(signature, 1, SignatureBytes, in);
    if (std::ferror(in) != 0 || std::fseek(in, 0, SEEK_SET) != 0) {
        throw hangul::Failure(std::strerror(errno), path);
    }
    if (got != SignatureBytes || png_sig_cmp(signature, 0, SignatureBytes) != 0) {
        throw hangul::Failure("not a PNG image", path);
    }
    png_image& image = source.image;
    if (png_image_begin_read_from_stdio(&image, in) == 0) {
        throw hangul::Failure(std::string("cannot read PNG (") + image.message + ")", path);
    }
    // libpng keeps both sides within a million pixels.
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    accept(width, height);
    image.format = PNG_FORMAT_GA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        throw hangul::Failure(std::string("cannot read PNG (") + image.message + ")", path);
    }
    Picture picture(width, height);
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, at += GreyAlphaBytes) {
            if (pixels[at] < HalfGrey && pixels[at + 1] == Opaque) {
                picture.Set(x, y, Pixel::Ink);
            }
        }
    }
    return picture;
}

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
