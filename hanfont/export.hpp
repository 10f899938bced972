// SPDX-License-Identifier: MIT
// What an exported font carries besides its glyphs' bitmaps: its family name
// and the glyphs in code point order with facts about their widths.
#ifndef HANFONT_EXPORT_HPP
#define HANFONT_EXPORT_HPP

#include <string>
#include <vector>

#include "hanfont/options.hpp"
#include "hangul/typeface.hpp"

namespace hanfont {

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
