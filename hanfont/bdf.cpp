// SPDX-License-Identifier: MIT
#include "hanfont/bdf.hpp"

#include <array>
#include <cstring>
#include <vector>

#include "hanfont/commands.hpp"
#include "hanfont/export.hpp"
#include "hanfont/load.hpp"
#include "hanfont/output.hpp"

namespace hanfont {

namespace {

constexpr int Resolution = 72; // at 72 dpi a point is a pixel
constexpr int Scalable = 1000; // SWIDTH is in thousandths of the point size
constexpr int Tenths = 10;

// Two hex digits for every byte value, so a row is copied, not formatted.
constexpr std::array<char, 512> HexPairs = [] {
    std::array<char, 512> pairs {};
    constexpr char Digits[] = "0123456789ABCDEF";
    for (std::size_t b = 0; b < 256; ++b) {
        pairs[2 * b] = Digits[b >> 4];
        pairs[2 * b + 1] = Digits[b & 0xF];
    }
    return pairs;
}();

// The text of a BDF file, gathered in a buffer of fixed size that goes to
// the stream whenever a piece would not fit.
class Writer {
public:
    explicit Writer(std::FILE* out)
        : out_(out)
        , buffer_(Chunk)
        , at_(buffer_.data())
    {
    }
    ~Writer() { Flush(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    Writer& operator<<(const std::string& piece) { return Put(piece.data(), piece.size()); }
    template <std::size_t N> Writer& operator<<(const char (&piece)[N]) { return Put(piece, N - 1); }
    Writer& operator<<(long number)
    {
        char digits[24];
        char* end = digits + sizeof digits;
        char* start = end;
        const bool negative = number < 0;
        unsigned long magnitude
            = negative ? 0UL - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
        do {
            *--start = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative) {
            *--start = '-';
        }
        return Put(start, static_cast<std::size_t>(end - start));
    }
    Writer& operator<<(int number) { return *this << static_cast<long>(number); }

    Writer& Put(const char* piece, std::size_t length)
    {
        if (length > Room()) {
            Flush();
            if (length > Chunk) {
                std::fwrite(piece, 1, length, out_);
                return *this;
            }
        }
        std::memcpy(at_, piece, length);
        at_ += length;
        return *this;
    }

    // Appends hex4 as "uniXXXX" takes it: four upper-case digits.
    Writer& Hex4(unsigned value)
    {
        Put(&HexPairs[2 * (value >> 8 & 0xFF)], 2);
        return Put(&HexPairs[2 * (value & 0xFF)], 2);
    }

    // One line a row: one or two bytes of the row as hex digits.
    void Rows(const hangul::Rows& rows, int height, int bytes)
    {
        if (Room() < RowsSpace) {
            Flush();
        }
        for (int r = 0; r < height; ++r) {
            const unsigned row = rows[static_cast<std::size_t>(r)];
            std::memcpy(at_, &HexPairs[2 * (row >> 8)], 2);
            std::memcpy(at_ + 2, &HexPairs[2 * (row & 0xFF)], 2);
            at_ += 2 * bytes;
            *at_++ = '\n';
        }
    }

    void Flush()
    {
        std::fwrite(buffer_.data(), 1, static_cast<std::size_t>(at_ - buffer_.data()), out_);
        at_ = buffer_.data();
    }

private:
    static constexpr std::size_t Chunk = 1 << 16;
    // The most a glyph's rows take: 16 lines of 4 digits.
    static constexpr std::size_t RowsSpace = hangul::CellSide * 5;

    std::size_t Room() const { return static_cast<std::size_t>(buffer_.data() + buffer_.size() - at_); }

    std::FILE* out_;
    std::vector<char> buffer_;
    char* at_;
};

// A property value in BDF quotes, a quote written twice.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char ch : text) {
        quoted += ch == '"' ? "\"\"" : std::string(1, ch);
    }
    return quoted + "\"";
}

} // namespace

void WriteBdf(
    std::FILE* stream, const hangul::Typeface& typeface, const std::string& family, const std::string& copyright)
{
    const ExportSet set = ExportGlyphs(typeface);
    const int height = typeface.Size().height;
    const int descent = typeface.Descent();
    const char* spacing = set.oneWidth ? "C" : "P";
    Writer out(stream);

    std::vector<std::string> properties = {
        "FOUNDRY \"hanfont\"",
        "FAMILY_NAME " + Quoted(family),
        "WEIGHT_NAME \"Medium\"",
        "SLANT \"R\"",
        "SETWIDTH_NAME \"Normal\"",
        "ADD_STYLE_NAME \"\"",
        "PIXEL_SIZE " + std::to_string(height),
        "POINT_SIZE " + std::to_string(height * Tenths),
        "RESOLUTION_X " + std::to_string(Resolution),
        "RESOLUTION_Y " + std::to_string(Resolution),
        std::string("SPACING \"") + spacing + "\"",
        "AVERAGE_WIDTH " + std::to_string(set.averageTenths),
        "CHARSET_REGISTRY \"ISO10646\"",
        "CHARSET_ENCODING \"1\"",
        "FONT_ASCENT " + std::to_string(height - descent),
        "FONT_DESCENT " + std::to_string(descent),
        "DEFAULT_CHAR " + std::to_string(hangul::BoxCodePoint),
    };
    if (!copyright.empty()) {
        properties.push_back("COPYRIGHT " + Quoted(copyright));
        properties.push_back("NOTICE " + Quoted(copyright));
    }
    out << "STARTFONT 2.1\nFONT -hanfont-" << family << "-Medium-R-Normal--" << height << "-" << height * Tenths << "-"
        << Resolution << "-" << Resolution << "-" << spacing << "-" << set.averageTenths << "-ISO10646-1\nSIZE "
        << height << " " << Resolution << " " << Resolution << "\nFONTBOUNDINGBOX " << set.widest << " " << height
        << " 0 " << -descent << "\nSTARTPROPERTIES " << static_cast<long>(properties.size()) << "\n";
    for (const std::string& property : properties) {
        out << property << "\n";
    }
    out << "ENDPROPERTIES\nCHARS " << static_cast<long>(set.codePoints.size()) << "\n";

    // The lines from SWIDTH to BITMAP, one for each width there is.
    std::array<std::string, hangul::CellSide + 1> metrics;
    for (int width = 0; width <= hangul::CellSide; ++width) {
        metrics[static_cast<std::size_t>(width)] = "SWIDTH " + std::to_string((Scalable * width + height / 2) / height)
            + " 0\nDWIDTH " + std::to_string(width) + " 0\nBBX " + std::to_string(width) + " " + std::to_string(height)
            + " 0 " + std::to_string(-descent) + "\nBITMAP\n";
    }
    for (char32_t cp : set.codePoints) {
        const hangul::Glyph glyph = typeface.GlyphOf(cp);
        const int width = glyph.width;
        if (cp == U' ') {
            out << "STARTCHAR space\nENCODING 32\n";
        } else {
            out.Put("STARTCHAR uni", 13).Hex4(cp) << "\nENCODING " << static_cast<long>(cp) << "\n";
        }
        out << metrics[static_cast<std::size_t>(width)];
        out.Rows(glyph.rows, height, (width + 7) / 8);
        out << "ENDCHAR\n";
    }
    out << "ENDFONT\n";
}

void RunBdf(const Request& request)
{
    const hangul::Typeface typeface = LoadTypeface(request);
    const std::string family = FamilyOf(request);
    WriteOutput(
        request.output, "BDF font", [&](std::FILE* stream) { WriteBdf(stream, typeface, family, request.copyright); });
}

} // namespace hanfont
