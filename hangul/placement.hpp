// SPDX-License-Identifier: MIT
// The syllables of a bitmap font placed on one cell, each with the cells of
// the 8 x 4 x 4 layout that compose it.
#ifndef HANGUL_PLACEMENT_HPP
#define HANGUL_PLACEMENT_HPP

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hangul/bitmapfont.hpp"
#include "hangul/pixelwords.hpp"

namespace hangul {

struct SourceSyllable {
    PixelWords target;
    std::array<int, 3> cells; // initial, vowel, final (-1: none)
    std::uint32_t weight = 1; // how much a wrong pixel of it counts
};

// Where the syllables sit in the cell: the font's line (ascent over
// descent, the advance wide) grown to hold every syllable's ink.
struct Placement {
    int top; // rows above the baseline
    int left; // columns left of the origin (negative) or 0
    int width;
    int height;
};

// The font's syllables on the cell; sets placement. Throws Failure, naming
// file, when they have none or need a cell larger than 16 x 16.
std::vector<SourceSyllable> PlaceSyllables(const BitmapFont& font, const std::string& file, Placement& placement);

} // namespace hangul

#endif
