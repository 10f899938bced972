#include "hanfont/bdf.hpp"

#include <array>
#include <cstring>
#include <vector>

#include "hanfont/commands.hpp"
#include "hanfont/load.hpp"
#include "hanfont/output.hpp"

namespace hanfont {

namespace {

constexpr int Resolution = 72; // at 72 dpi a point is a pixel
constexpr int Scalable = 1000; // SWIDTH is in thousandths of the point size
constexpr int Tenths = 10;
// The most a glyph's lines take besides its rows: STARTCHAR uniXXXX,
// ENCODING 65533, SWIDTH 1000 0, DWIDTH 16 0, BBX 16 16 0 -16, BITMAP, ENDCHAR.
constexpr std::size_t GlyphHead = 18 + 15 + 14 + 12 + 18 + 7 + 8;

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

// The text of a BDF file, put through a cursor into a buffer sized in advance.
class Writer {
public:
    explicit Writer(std::size_t capacity)
        : text_(capacity, '\0')
        , at_(text_.data())
    {
    }

    Writer& operator<<(const std::string& piece) { return Put(piece.data(), piece.size()); }
    Writer& operator<<(const char* piece) { return Put(piece, std::strlen(piece)); }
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
        if (static_cast<std::size_t>(text_.data() + text_.size() - at_) < length + RowSpace) {
            const std::size_t used = Used();
            text_.resize(2 * text_.size() + length + RowSpace);
            at_ = text_.data() + used;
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
        Put("", 0); // room for the rows below
        for (int r = 0; r < height; ++r) {
            const unsigned row = rows[static_cast<std::size_t>(r)];
            Put(&HexPairs[2 * (row >> 8)], 2);
            if (bytes == 2) {
                Put(&HexPairs[2 * (row & 0xFF)], 2);
            }
            *at_++ = '\n';
        }
    }

    std::string Text()
    {
        text_.resize(Used());
        return std::move(text_);
    }

private:
    // Room kept past every piece for a glyph's rows: 16 lines of 4 digits.
    static constexpr std::size_t RowSpace = hangul::CellSide * 5;

    std::size_t Used() const { return static_cast<std::size_t>(at_ - text_.data()); }

    std::string text_;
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

std::string BdfFont(const hangul::Typeface& typeface, const std::string& family, const std::string& copyright)
{
    const ExportSet set = ExportGlyphs(typeface);
    const int height = typeface.Size().height;
    const int descent = typeface.Descent();
    const char* spacing = set.oneWidth ? "C" : "P";
    const std::size_t capacity
        = 2048 + 4 * copyright.size() + set.glyphs.size() * (GlyphHead + static_cast<std::size_t>(height) * 5);
    Writer out(capacity);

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
    out << "ENDPROPERTIES\nCHARS " << static_cast<long>(set.glyphs.size()) << "\n";

    // The lines from SWIDTH to BITMAP, one for each width there is.
    std::array<std::string, hangul::CellSide + 1> metrics;
    for (int width = 0; width <= hangul::CellSide; ++width) {
        metrics[static_cast<std::size_t>(width)] = "SWIDTH " + std::to_string((Scalable * width + height / 2) / height)
            + " 0\nDWIDTH " + std::to_string(width) + " 0\nBBX " + std::to_string(width) + " " + std::to_string(height)
            + " 0 " + std::to_string(-descent) + "\nBITMAP\n";
    }
    for (const ExportGlyph& entry : set.glyphs) {
        const int width = entry.glyph.width;
        if (entry.codePoint == U' ') {
            out << "STARTCHAR space\nENCODING 32\n";
        } else {
            out.Put("STARTCHAR uni", 13).Hex4(entry.codePoint)
                << "\nENCODING " << static_cast<long>(entry.codePoint) << "\n";
        }
        out << metrics[static_cast<std::size_t>(width)];
        out.Rows(entry.glyph.rows, height, (width + 7) / 8);
        out << "ENDCHAR\n";
    }
    out << "ENDFONT\n";
    return out.Text();
}

void RunBdf(const Request& request)
{
    WriteOutput(request.output, "BDF font", BdfFont(LoadTypeface(request), FamilyOf(request), request.copyright));
}

} // namespace hanfont
