#include "hanfont/bdf.hpp"

#include <cstdio>

#include "hanfont/commands.hpp"
#include "hanfont/output.hpp"
#include "hanfont/platform.hpp"

namespace hanfont {

using hangul::CellSize;
using hangul::Font;
using hangul::Rows;

namespace {

constexpr int Resolution = 72; // at 72 dpi a point is a pixel

// Appends a glyph's rows as hex, padded to whole bytes, one row a line.
void AppendBitmap(std::string& out, const Rows& glyph, const CellSize& size)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    const auto digits = static_cast<int>(2 * hangul::RowBytes(size));
    for (int r = 0; r < size.height; ++r) {
        const unsigned row = glyph[static_cast<std::size_t>(r)];
        for (int d = 0; d < digits; ++d) {
            out += Hex[(row >> (12 - 4 * d)) & 0xFU];
        }
        out += '\n';
    }
}

void AppendGlyph(std::string& out, const char* name, char32_t codePoint, const Rows& glyph, const CellSize& size,
    const std::string& metrics)
{
    char head[64];
    std::snprintf(head, sizeof head, "STARTCHAR %s\nENCODING %u\n", name, static_cast<unsigned>(codePoint));
    out += head;
    out += metrics;
    AppendBitmap(out, glyph, size);
    out += "ENDCHAR\n";
}

} // namespace

void WriteBdf(const Font& font, const std::string& family, const std::string& path)
{
    const int width = font.size.width;
    const int height = font.size.height;
    const int descent = height / 8;
    const int ascent = height - descent;
    const long swidth = (1000L * width + height / 2) / height;

    char text[1024];
    std::string out;
    // About 16 + 5 bytes a row for each glyph, reserved once.
    out.reserve(static_cast<std::size_t>(hangul::SyllableCount + 1) * static_cast<std::size_t>(90 + 5 * height));
    std::snprintf(text, sizeof text,
        "STARTFONT 2.1\n"
        "FONT -hanfont-%s-Medium-R-Normal--%d-%d-%d-%d-C-%d-ISO10646-1\n"
        "SIZE %d %d %d\n"
        "FONTBOUNDINGBOX %d %d 0 %d\n"
        "STARTPROPERTIES 11\n"
        "FOUNDRY \"hanfont\"\n"
        "FAMILY_NAME \"%s\"\n"
        "WEIGHT_NAME \"Medium\"\n"
        "SLANT \"R\"\n"
        "SPACING \"C\"\n"
        "PIXEL_SIZE %d\n"
        "CHARSET_REGISTRY \"ISO10646\"\n"
        "CHARSET_ENCODING \"1\"\n"
        "FONT_ASCENT %d\n"
        "FONT_DESCENT %d\n"
        "DEFAULT_CHAR 32\n"
        "ENDPROPERTIES\n"
        "CHARS %d\n",
        family.c_str(), height, height * 10, Resolution, Resolution, width * 10, height, Resolution, Resolution, width,
        height, -descent, family.c_str(), height, ascent, descent, hangul::SyllableCount + 1);
    out += text;
    std::snprintf(text, sizeof text, "SWIDTH %ld 0\nDWIDTH %d 0\nBBX %d %d 0 %d\nBITMAP\n", swidth, width, width,
        height, -descent);
    const std::string metrics = text;

    AppendGlyph(out, "space", U' ', Rows {}, font.size, metrics);
    for (char32_t cp = hangul::FirstSyllable; cp <= hangul::LastSyllable; ++cp) {
        char name[16];
        std::snprintf(name, sizeof name, "uni%04X", static_cast<unsigned>(cp));
        AppendGlyph(out, name, cp, hangul::GlyphOf(font, cp), font.size, metrics);
    }
    out += "ENDFONT\n";

    WriteOutput(path, "BDF font", out);
}

void RunBdf(const Request& request)
{
    WriteBdf(hangul::LoadFont(request.font, request.size), FamilyName(request.font), request.output);
}

std::string FamilyName(const std::string& path)
{
    const std::string file = path.substr(path.find_last_of(PathSeparators) + 1);
    const std::string name = file.substr(0, file.find('.'));
    std::string family;
    for (char ch : name) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
            family += ch;
        }
    }
    return family.empty() ? "hanfont" : family;
}

} // namespace hanfont
