// sheet and text: a font's cells or composed text, as a PNG or in the
// terminal.
#include <string>

#include "hanfont/commands.hpp"
#include "hanfont/picture.hpp"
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

} // namespace

void RunSheet(const Request& request)
{
    const hangul::Font font = hangul::LoadFont(request.font, request.size);
    if (request.output.empty()) {
        Print(SheetText(font, ScaleOf(request), TerminalColumns()));
    } else {
        WritePng(SheetPicture(font, ScaleOf(request)), request.output);
    }
}

void RunText(const Request& request)
{
    const hangul::Font font = hangul::LoadFont(request.font, request.size);
    const Picture picture = TextPicture(font, request.text, ScaleOf(request));
    if (!request.output.empty()) {
        WritePng(picture, request.output);
    } else {
        Print(request.ascii ? Ascii(picture) : HalfBlocks(picture));
    }
}

} // namespace hanfont
