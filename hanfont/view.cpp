// SPDX-License-Identifier: MIT
// sheet and text: a font's cells or composed text, as a PNG or in the
// terminal.
#include <string>

#include "hanfont/commands.hpp"
#include "hanfont/load.hpp"
#include "hanfont/picture.hpp"
#include "hanfont/platform.hpp"
#include "hanfont/png.hpp"
#include "hanfont/terminal.hpp"

namespace hanfont {

namespace {

constexpr int PngScale = 4;
constexpr int TerminalScale = 1;

int ScaleOf(const Request& request)
{
    return request.scale.value_or(request.output.empty() ? TerminalScale : PngScale);
}

// The glyphs --latin brought, in code point order.
std::vector<Glyph> LatinGlyphs(const Request& request, const hangul::Typeface& typeface)
{
    std::vector<Glyph> glyphs;
    for (char32_t cp = hangul::FirstLatin; !request.latin.empty() && cp <= hangul::LastLatin; ++cp) {
        if (typeface.Has(cp)) {
            glyphs.push_back(typeface.GlyphOf(cp));
        }
    }
    return glyphs;
}

} // namespace

void RunSheet(const Request& request)
{
    const hangul::Typeface typeface = LoadTypeface(request);
    const std::vector<Glyph> latin = LatinGlyphs(request, typeface);
    if (request.output.empty()) {
        PrintSheet(typeface.Cells(), latin, ScaleOf(request), TerminalColumns(), stdout);
    } else {
        WritePng(NamingMemoryFailure(request.output, [&] { return SheetPicture(typeface, latin, ScaleOf(request)); }),
            request.output);
    }
}

void RunText(const Request& request)
{
    const hangul::Typeface typeface = LoadTypeface(request);
    // The picture's pieces grow with the text; the PNG names what could not be drawn.
    // In a terminal the text wraps at its width; redirected, only when asked.
    const int wrap = request.output.empty() ? request.width.value_or(WindowColumns() > 0 ? TerminalColumns() : 0) : 0;
    const Picture picture = NamingMemoryFailure(request.output, [&] {
        return TextPicture(typeface, request.text, ScaleOf(request), static_cast<std::uint64_t>(wrap));
    });
    if (!request.output.empty()) {
        WritePng(picture, request.output);
    } else if (request.ascii) {
        PrintAscii(picture, stdout);
    } else {
        PrintHalfBlocks(picture, stdout);
    }
}

} // namespace hanfont
