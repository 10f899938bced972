// SPDX-License-Identifier: MIT
// convert: a font in another of the family's file formats, and the writing of
// fonts that import shares.
#include "hanfont/convert.hpp"

#include "hanfont/commands.hpp"
#include "hanfont/output.hpp"

namespace hanfont {

FontFormat DefaultFormat(const hangul::CellSize& size)
{
    return hangul::IsFullSize(size) ? FontFormat::Full : FontFormat::Reduced;
}

void WriteFont(const hangul::Font& font, FontFormat format, const std::string& path)
{
    // At 16x16 the reduced format is the full-size one.
    WriteOutput(path, "font", format == FontFormat::Iyagi ? hangul::EncodeIyagi(font) : hangul::EncodeCells(font));
}

void RunConvert(const Request& request)
{
    // The command line has checked that the format holds the font's size.
    WriteFont(hangul::LoadFont(request.font, request.size), *request.to, request.output);
}

} // namespace hanfont
