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

void CheckFormatHolds(FontFormat format, const hangul::CellSize& size)
{
    if (hangul::IsFullSize(size)) {
        return;
    }
    if (format == FontFormat::Full) {
        throw CommandLineError("a full-size font is 16x16, not " + hangul::SizeName(size));
    }
    if (format == FontFormat::Iyagi) {
        throw CommandLineError("an IYAGI font is 16x16, not " + hangul::SizeName(size));
    }
}

void WriteFont(const hangul::Font& font, FontFormat format, const std::string& path)
{
    // At 16x16 the reduced format is the full-size one.
    WriteOutput(path, "font", format == FontFormat::Iyagi ? hangul::EncodeIyagi(font) : hangul::EncodeCells(font));
}

void RunConvert(const Request& request)
{
    const hangul::CellSize size = request.size.value_or(hangul::CellSize {});
    CheckFormatHolds(*request.to, size);
    if (request.to == FontFormat::Reduced && hangul::IsFullSize(size)) {
        throw CommandLineError("convert keeps the cell size; hanfont reduce makes reduced fonts");
    }
    WriteFont(hangul::LoadFont(request.font, request.size), *request.to, request.output);
}

} // namespace hanfont
