// SPDX-License-Identifier: MIT
// The fonts a command reads, and the names and glyphs an exported font
// carries.
#ifndef HANFONT_LOAD_HPP
#define HANFONT_LOAD_HPP

#include <string>
#include <vector>

#include "hanfont/options.hpp"
#include "hangul/typeface.hpp"

namespace hanfont {

// The request's font with the Latin glyphs of --latin, if given.
hangul::Typeface LoadTypeface(const Request& request);

// --family, or else the font file's name without folder and extension,
// letters and digits only.
std::string FamilyOf(const Request& request);

// What bdf and otb write: every glyph of the typeface in code point order,
// and facts about their widths.
struct ExportSet {
    std::vector<char32_t> codePoints;
    int widest = 0;
    bool oneWidth = true;
    int averageTenths = 0; // the mean width in tenths of a pixel, rounded
};

ExportSet ExportGlyphs(const hangul::Typeface& typeface);

} // namespace hanfont

#endif
