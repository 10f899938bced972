// SPDX-License-Identifier: MIT
// convert: a font in another of the family's file formats.
#include "hanfont/commands.hpp"
#include "hanfont/output.hpp"

namespace hanfont {

void RunConvert(const Request& request)
{
    if (request.to == FontFormat::Reduced && hangul::IsFullSize(request.size.value_or(hangul::CellSize {}))) {
        throw CommandLineError("convert keeps the cell size; hanfont reduce makes reduced fonts");
    }
    WriteFont(hangul::LoadFont(request.font, request.size), *request.to, request.output);
}

} // namespace hanfont
