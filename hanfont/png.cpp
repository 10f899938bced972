// SPDX-License-Identifier: MIT
#include "hanfont/png.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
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

    bool Start(const Drawing& picture, std::FILE* out)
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

constexpr int WordBits = 64;
constexpr std::size_t SampleValues = 256;

std::size_t WordsFor(int width) { return (static_cast<std::size_t>(width) + WordBits - 1) / WordBits; }

// How rows are turned into ink: from packed samples (palette indices or
// grey levels of at most 8 bits) through a table, or from 8-bit RGBA.
enum class RowKind { Samples, Rgba };

// Reads a PNG row by row; each call that reaches libpng catches its longjmp
// in its own frame, which holds nothing to destroy.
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
    RowKind Kind() const { return kind_; }
    std::size_t RowBytes() const { return rowBytes_; }
    int SampleBits() const { return sampleBits_; }
    // Whether each sample value is ink (RowKind::Samples).
    const std::array<bool, SampleValues>& InkSamples() const { return inkSamples_; }

    // Reads the header (libpng keeps both sides within a million pixels)
    // and chooses how rows are read: palette images and grey ones without
    // transparency as their own samples, all others expanded to 8-bit RGBA,
    // as is every interlaced image.
    bool Begin()
    {
        if (info_ == nullptr || setjmp(png_jmpbuf(png_)) != 0) {
            return false;
        }
        png_set_read_fn(png_, &input_, ReadPngInput);
        png_set_sig_bytes(png_, SignatureBytes);
        // Only the pixels matter: every chunk that does not shape them is
        // skipped unread, so no length a chunk claims is ever allocated.
        png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_read_info(png_, info_);
        const int colourType = png_get_color_type(png_, info_);
        const bool transparent = png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
        const bool samples = !Interlaced()
            && (colourType == PNG_COLOR_TYPE_PALETTE || (colourType == PNG_COLOR_TYPE_GRAY && !transparent));
        if (samples) {
            kind_ = RowKind::Samples;
            png_set_strip_16(png_);
            ChooseInkSamples(colourType);
        } else {
            kind_ = RowKind::Rgba;
            png_set_expand(png_);
            png_set_strip_16(png_);
            png_set_gray_to_rgb(png_);
            if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !transparent) {
                png_set_add_alpha(png_, Opaque, PNG_FILLER_AFTER);
            }
        }
        passes_ = png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        rowBytes_ = png_get_rowbytes(png_, info_);
        sampleBits_ = png_get_bit_depth(png_, info_);
        const std::size_t width = static_cast<std::size_t>(Width());
        return samples ? rowBytes_ == (width * static_cast<std::size_t>(sampleBits_) + 7) / 8
                       : rowBytes_ == width * RgbaBytes;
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
    // Called from Begin's frame. A palette index past the palette is black,
    // as libpng draws it.
    void ChooseInkSamples(int colourType)
    {
        if (colourType == PNG_COLOR_TYPE_PALETTE) {
            png_colorp palette = nullptr;
            int colours = 0;
            png_get_PLTE(png_, info_, &palette, &colours);
            png_bytep alpha = nullptr;
            int alphas = 0;
            png_get_tRNS(png_, info_, &alpha, &alphas, nullptr);
            for (std::size_t i = 0; i < SampleValues; ++i) {
                const auto index = static_cast<int>(i);
                png_byte rgba[4] = {0, 0, 0, Opaque};
                if (index < colours) {
                    rgba[0] = palette[i].red;
                    rgba[1] = palette[i].green;
                    rgba[2] = palette[i].blue;
                }
                if (index < alphas) {
                    rgba[3] = alpha[i];
                }
                inkSamples_[i] = IsInk(rgba);
            }
            return;
        }
        // A grey level of d bits stands for level x 255 / (2^d - 1).
        const int depth = std::min(8, static_cast<int>(png_get_bit_depth(png_, info_)));
        const unsigned largest = (1U << depth) - 1;
        for (unsigned level = 0; level <= largest; ++level) {
            inkSamples_[level] = level * 255U / largest < HalfGrey;
        }
    }

    PngInput& input_;
    PngMessage message_;
    png_structp png_;
    png_infop info_;
    int passes_ = 1;
    RowKind kind_ = RowKind::Rgba;
    std::size_t rowBytes_ = 0;
    int sampleBits_ = 8;
    std::array<bool, SampleValues> inkSamples_ {};
};

// Turns decoded rows into ink bits.
class InkConverter {
public:
    explicit InkConverter(const PngDecoder& decoder)
        : kind_(decoder.Kind())
        , width_(decoder.Width())
        , perByte_(8 / decoder.SampleBits())
    {
        if (kind_ != RowKind::Samples) {
            return;
        }
        // The ink of the samples a byte holds, the first at the low bit.
        const int bits = decoder.SampleBits();
        const unsigned mask = (1U << bits) - 1;
        for (unsigned byte = 0; byte < byteInk_.size(); ++byte) {
            unsigned ink = 0;
            for (int k = 0; k < perByte_; ++k) {
                const unsigned sample = byte >> (8 - bits * (k + 1)) & mask;
                ink |= (decoder.InkSamples()[sample] ? 1U : 0U) << k;
            }
            byteInk_[byte] = static_cast<std::uint8_t>(ink);
        }
    }

    void Convert(const png_byte* row, std::size_t rowBytes, std::uint64_t* ink) const
    {
        std::fill(ink, ink + WordsFor(width_), 0);
        if (kind_ == RowKind::Samples) {
            // A byte's samples never straddle a word: perByte_ divides 64.
            std::uint64_t x = 0;
            for (std::size_t i = 0; i < rowBytes; ++i, x += static_cast<std::uint64_t>(perByte_)) {
                ink[x / WordBits] |= static_cast<std::uint64_t>(byteInk_[row[i]]) << (x % WordBits);
            }
            // Padding bits of the last byte are not pixels.
            const auto rest = static_cast<unsigned>(width_ % WordBits);
            if (rest != 0) {
                ink[WordsFor(width_) - 1] &= (std::uint64_t {1} << rest) - 1;
            }
            return;
        }
        for (int x = 0; x < width_; ++x) {
            if (IsInk(&row[static_cast<std::size_t>(x) * RgbaBytes])) {
                ink[static_cast<std::size_t>(x) / WordBits] |= std::uint64_t {1} << (static_cast<unsigned>(x) % WordBits);
            }
        }
    }

private:
    RowKind kind_;
    int width_;
    int perByte_;
    std::array<std::uint8_t, 256> byteInk_ {};
};

// Adam7: where each pass's pixels start and how far apart they are.
constexpr int Adam7Left[] = {0, 4, 0, 2, 0, 1, 0};
constexpr int Adam7Top[] = {0, 0, 4, 0, 2, 0, 1};
constexpr int Adam7Across[] = {8, 8, 4, 4, 2, 2, 1};
constexpr int Adam7Down[] = {8, 8, 8, 4, 4, 2, 2};

void DecodePng(PngInput& input, InkRows& rows, const std::string& path)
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
    rows.Start(width, height);
    const InkConverter converter(decoder);
    const std::size_t words = WordsFor(width);
    std::vector<png_byte> row(decoder.RowBytes());
    if (!decoder.Interlaced()) {
        std::vector<png_byte> before(row.size());
        std::vector<std::uint64_t> ink(words);
        for (int y = 0; y < height; ++y) {
            if (!decoder.Row(row.data())) {
                fail();
            }
            const bool same = y > 0 && row == before;
            if (!same) {
                converter.Convert(row.data(), row.size(), ink.data());
            }
            rows.Row(y, ink.data(), same);
            row.swap(before);
        }
        return;
    }
    // Each pass of an interlaced image gives every row again, with only
    // that pass's pixels filled in, so the image is gathered first.
    std::vector<std::uint64_t> image(words * static_cast<std::size_t>(height));
    std::vector<std::uint64_t> ink(words);
    for (int pass = 0; pass < decoder.Passes(); ++pass) {
        const int left = Adam7Left[pass];
        const int across = Adam7Across[pass];
        for (int y = 0; y < height; ++y) {
            if (!decoder.Row(row.data())) {
                fail();
            }
            if (y < Adam7Top[pass] || (y - Adam7Top[pass]) % Adam7Down[pass] != 0) {
                continue;
            }
            converter.Convert(row.data(), row.size(), ink.data());
            std::uint64_t* line = &image[static_cast<std::size_t>(y) * words];
            for (int x = left; x < width; x += across) {
                const auto bit = static_cast<unsigned>(x) % WordBits;
                line[static_cast<std::size_t>(x) / WordBits] |= ink[static_cast<std::size_t>(x) / WordBits] & std::uint64_t {1} << bit;
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        const std::uint64_t* line = &image[static_cast<std::size_t>(y) * words];
        rows.Row(y, line, y > 0 && std::equal(line, line + words, line - words));
    }
}

} // namespace

void ReadPng(const std::string& path, InkRows& rows)
{
    const hangul::InputFile file = hangul::OpenInput(path);
    std::FILE* in = file.get();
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
    DecodePng(input, rows, path);
}

void DecodePng(const std::vector<unsigned char>& bytes, InkRows& rows, const std::string& path)
{
    if (bytes.size() < SignatureBytes || png_sig_cmp(bytes.data(), 0, SignatureBytes) != 0) {
        throw hangul::Failure("not a PNG image", path);
    }
    PngInput input;
    input.data = bytes.data();
    input.size = bytes.size();
    input.at = SignatureBytes;
    DecodePng(input, rows, path);
}

void CheckPngSize(const Drawing& picture, const std::string& path)
{
    if (picture.Width() == 0 || picture.Height() == 0) {
        throw hangul::Failure("nothing to draw", path);
    }
    if (picture.Width() > PngLargestSide || picture.Height() > PngLargestSide) {
        throw hangul::Failure("picture of " + picture.SizeName() + " pixels is too large for PNG (at most "
                + std::to_string(PngLargestSide) + " pixels a side)",
            path);
    }
    picture.CheckRowSize(path);
}

void EncodePng(const Drawing& picture, std::FILE* out, const std::string& path)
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

void WritePng(const Drawing& picture, const std::string& path)
{
    // Refused before the output is touched.
    CheckPngSize(picture, path);
    NamingMemoryFailure(path, [&] { WriteOutput(path, "PNG", [&](std::FILE* out) { EncodePng(picture, out, path); }); });
}

} // namespace hanfont
