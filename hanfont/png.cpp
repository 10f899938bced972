// SPDX-License-Identifier: MIT
#include "hanfont/png.hpp"

#include <array>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>
#include <zlib.h>

#include "hanfont/output.hpp"

namespace hanfont {

namespace {

// From this scale on a glyph pixel is a run of at least two bytes of a row.
constexpr int RunLengthScale = 16;

// The most pixels PNG allows a side.
constexpr std::uint64_t PngLargestSide = PNG_UINT_31_MAX;

// Pixels are read as 8-bit RGBA.
constexpr png_byte HalfGrey = 128;
constexpr png_byte Opaque = 255;
constexpr std::size_t RgbaBytes = 4;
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
        png_set_filter(png_, PNG_FILTER_TYPE_BASE, picture.LargestScale() >= 2 ? PNG_FILTER_UP : PNG_FILTER_NONE);
        // Runs alone compress such pictures two to three times as fast as
        // zlib's default search, into files at most 1.7 times as large.
        if (picture.LargestScale() >= RunLengthScale) {
            png_set_compression_strategy(png_, Z_RLE);
        }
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

// Where a PNG's bytes come from: a stream, or bytes in memory.
struct PngInput {
    std::FILE* file = nullptr;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
};

extern "C" void ReadPngInput(png_structp png, png_bytep out, png_size_t length)
{
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (input->file != nullptr) {
        if (std::fread(out, 1, length, input->file) != length) {
            png_error(png, std::ferror(input->file) != 0 ? std::strerror(errno) : "the file ends early");
        }
        return;
    }
    if (input->size - input->at < length) {
        png_error(png, "the data ends early");
    }
    std::memcpy(out, input->data + input->at, length);
    input->at += length;
}

// sRGB to linear light, in 1/65535ths.
std::array<std::uint32_t, 256> LinearTable()
{
    std::array<std::uint32_t, 256> table {};
    for (std::size_t v = 0; v < table.size(); ++v) {
        const double c = static_cast<double>(v) / 255.0;
        const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        table[v] = static_cast<std::uint32_t>(linear * 65535.0 + 0.5);
    }
    return table;
}

// Ink is darker than half grey and fully opaque; a colour counts by its
// luminance in linear light, as libpng turns colour into grey.
bool IsInk(const png_byte* rgba)
{
    static const std::array<std::uint32_t, 256> linear = LinearTable();
    if (rgba[3] != Opaque) {
        return false;
    }
    if (rgba[0] == rgba[1] && rgba[1] == rgba[2]) {
        return rgba[0] < HalfGrey;
    }
    // Rec. 709 weights in 1/10000ths.
    const std::uint64_t luminance = 2126U * linear[rgba[0]] + 7152U * linear[rgba[1]] + 722U * linear[rgba[2]];
    return luminance < 10000U * static_cast<std::uint64_t>(linear[HalfGrey]);
}

// Reads a PNG row by row as 8-bit RGBA; each call that reaches libpng
// catches its longjmp in its own frame, which holds nothing to destroy.
class PngDecoder {
public:
    explicit PngDecoder(PngInput& input)
        : input_(input)
        , png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &message_, KeepPngError, IgnorePngWarning))
        , info_(png_ == nullptr ? nullptr : png_create_info_struct(png_))
    {
    }
    ~PngDecoder() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    const char* Message() const { return message_.text; }
    int Width() const { return static_cast<int>(png_get_image_width(png_, info_)); }
    int Height() const { return static_cast<int>(png_get_image_height(png_, info_)); }
    bool Interlaced() const { return png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE; }
    int Passes() const { return passes_; }

    // Reads the header (libpng keeps both sides within a million pixels).
    bool Begin()
    {
        if (info_ == nullptr || setjmp(png_jmpbuf(png_)) != 0) {
            return false;
        }
        png_set_read_fn(png_, &input_, ReadPngInput);
        png_set_sig_bytes(png_, SignatureBytes);
        png_read_info(png_, info_);
        png_set_expand(png_);
        png_set_strip_16(png_);
        png_set_gray_to_rgb(png_);
        if ((png_get_color_type(png_, info_) & PNG_COLOR_MASK_ALPHA) == 0
            && png_get_valid(png_, info_, PNG_INFO_tRNS) == 0) {
            png_set_add_alpha(png_, Opaque, PNG_FILLER_AFTER);
        }
        passes_ = png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        return png_get_rowbytes(png_, info_) == static_cast<std::size_t>(Width()) * RgbaBytes;
    }

    bool Row(png_byte* row)
    {
        if (setjmp(png_jmpbuf(png_)) != 0) {
            return false;
        }
        png_read_row(png_, row, nullptr);
        return true;
    }

private:
    PngInput& input_;
    PngMessage message_;
    png_structp png_;
    png_infop info_;
    int passes_ = 1;
};

// Adam7: where each pass's pixels start and how far apart they are.
constexpr int Adam7Left[] = {0, 4, 0, 2, 0, 1, 0};
constexpr int Adam7Top[] = {0, 0, 4, 0, 2, 0, 1};
constexpr int Adam7Across[] = {8, 8, 4, 4, 2, 2, 1};
constexpr int Adam7Down[] = {8, 8, 8, 4, 4, 2, 2};

Image DecodePng(PngInput& input, const std::function<void(int width, int height)>& accept, const std::string& path)
{
    PngDecoder decoder(input);
    const auto fail = [&decoder, &path] {
        throw hangul::Failure(std::string("cannot read PNG (") + decoder.Message() + ")", path);
    };
    if (!decoder.Begin()) {
        fail();
    }
    const int width = decoder.Width();
    const int height = decoder.Height();
    accept(width, height);
    Image image(width, height);
    // Rows come one at a time, each pass of an interlaced image again,
    // with only that pass's pixels filled in.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * RgbaBytes);
    for (int pass = 0; pass < decoder.Passes(); ++pass) {
        const bool interlaced = decoder.Interlaced();
        const int left = interlaced ? Adam7Left[pass] : 0;
        const int across = interlaced ? Adam7Across[pass] : 1;
        for (int y = 0; y < height; ++y) {
            if (!decoder.Row(row.data())) {
                fail();
            }
            if (interlaced && (y < Adam7Top[pass] || (y - Adam7Top[pass]) % Adam7Down[pass] != 0)) {
                continue;
            }
            for (int x = left; x < width; x += across) {
                if (IsInk(&row[static_cast<std::size_t>(x) * RgbaBytes])) {
                    image.SetInk(x, y);
                }
            }
        }
    }
    return image;
}

} // namespace

Image ReadPng(const std::string& path, const std::function<void(int width, int height)>& accept)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        throw hangul::Failure(std::strerror(errno), path);
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(in, std::fclose);
    png_byte signature[SignatureBytes];
    const std::size_t got = std::fread(signature, 1, SignatureBytes, in);
    if (std::ferror(in) != 0) {
        throw hangul::Failure(std::strerror(errno), path);
    }
    if (got != SignatureBytes || png_sig_cmp(signature, 0, SignatureBytes) != 0) {
        throw hangul::Failure("not a PNG image", path);
    }
    PngInput input;
    input.file = in;
    return DecodePng(input, accept, path);
}

Image DecodePng(const std::vector<unsigned char>& bytes, const std::function<void(int width, int height)>& accept,
    const std::string& path)
{
    if (bytes.size() < SignatureBytes || png_sig_cmp(bytes.data(), 0, SignatureBytes) != 0) {
        throw hangul::Failure("not a PNG image", path);
    }
    PngInput input;
    input.data = bytes.data();
    input.size = bytes.size();
    input.at = SignatureBytes;
    return DecodePng(input, accept, path);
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
