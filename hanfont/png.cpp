#include "hanfont/png.hpp"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>

#include "hanfont/output.hpp"

namespace hanfont {

namespace {

// The most pixels PNG allows a side.
constexpr std::uint64_t PngLargestSide = PNG_UINT_31_MAX;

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

// libpng reports errors by longjmp; each function that calls it catches them
// in its own frame, which holds nothing that needs destroying, and the
// caller turns false into an exception.
class PngEncoder {
public:
    PngEncoder()
        : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &message_, KeepPngError, IgnorePngWarning))
        , info_(png_ == nullptr ? nullptr : png_create_info_struct(png_))
    {
    }
    ~PngEncoder() { png_destroy_write_struct(&png_, &info_); }
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    const char* Message() const { return message_.text; }

    bool Start(const Picture& picture, std::FILE* out)
    {
        if (info_ == nullptr || setjmp(png_jmpbuf(png_)) != 0) {
            return false;
        }
        png_set_write_fn(png_, out, WritePngBytes, FlushPng);
        png_set_user_limits(png_, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        // A repeated row filtered "up" is all zeros, which costs zlib nearly nothing.
        png_set_filter(png_, PNG_FILTER_TYPE_BASE, picture.RepeatsRows() ? PNG_FILTER_UP : PNG_FILTER_NONE);
        const int bits = picture.BitsPerPixel();
        png_set_IHDR(png_, info_, static_cast<png_uint_32>(picture.Width()), static_cast<png_uint_32>(picture.Height()),
            bits, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color palette[4];
        const int colours = 1 << bits;
        for (int i = 0; i < colours; ++i) {
            const std::uint8_t grey = Grey(static_cast<Pixel>(i));
            palette[i] = {grey, grey, grey};
        }
        png_set_PLTE(png_, info_, palette, colours);
        png_write_info(png_, info_);
        return true;
    }

    bool Rows(const std::uint8_t* row, std::uint64_t times)
    {
        if (setjmp(png_jmpbuf(png_)) != 0) {
            return false;
        }
        for (std::uint64_t k = 0; k < times; ++k) {
            png_write_row(png_, row);
        }
        return true;
    }

    bool End()
    {
        if (setjmp(png_jmpbuf(png_)) != 0) {
            return false;
        }
        png_write_end(png_, nullptr);
        return true;
    }

private:
    PngMessage message_;
    png_structp png_;
    png_infop info_;
};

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

Image ReadPng(const std::string& path, const std::function<void(int width, int height)>& accept)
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
    Image picture(width, height);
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

void CheckPngSize(const Picture& picture, const std::string& path)
{
    if (picture.Width() == 0 || picture.Height() == 0) {
        throw hangul::Failure("nothing to draw", path);
    }
    if (picture.Width() > PngLargestSide || picture.Height() > PngLargestSide) {
        throw hangul::Failure("picture of " + picture.SizeName() + " pixels is too large for PNG (at most "
                + std::to_string(PngLargestSide) + " pixels a side)",
            "");
    }
    picture.CheckRowSize();
}

void EncodePng(const Picture& picture, std::FILE* out, const std::string& path)
{
    CheckPngSize(picture, path);
    PngEncoder encoder;
    const auto fail = [&encoder, &path] {
        throw hangul::Failure(std::string("cannot write PNG (") + encoder.Message() + ")", path);
    };
    if (!encoder.Start(picture, out)) {
        fail();
    }
    picture.Draw([&](const std::uint8_t* row, std::uint64_t times) {
        if (!encoder.Rows(row, times)) {
            fail();
        }
    });
    if (!encoder.End()) {
        fail();
    }
}

void WritePng(const Picture& picture, const std::string& path)
{
    // Refused before the output is touched.
    CheckPngSize(picture, path);
    WriteOutput(path, "PNG", [&](std::FILE* out) { EncodePng(picture, out, path); });
}

} // namespace hanfont
