// SPDX-License-Identifier: MIT
// Deriving the 8 x 4 x 4 jamo cells from the precomposed syllables of a
// bitmap font, at the font's own cell size.
#ifndef HANGUL_DERIVE_HPP
#define HANGUL_DERIVE_HPP

#include <functional>
#include <string>

#include "hangul/bitmapfont.hpp"
#include "hangul/font.hpp"
#include "hangul/layout.hpp"

namespace hangul {

// How well the cells compose the font's syllables back.
struct DeriveReport {
    int present = 0; // syllables the font has
    int exact = 0; // of them, composed back exactly
    long wrongPixels = 0; // composed pixels that differ from the font's
    long inkPixels = 0; // ink pixels of the font's syllables
    int borrowedCells = 0; // cells no syllable uses, taken from another set
    // Ink pixels of a cell where no other set of its jamo has ink at or
    // next to the pixel, while a jamo it is drawn with has ink there in its
    // sets: strokes of the other jamo.
    long foreignPixels = 0;
    long cellInk = 0; // ink pixels of all cells
};

struct DerivedFont {
    Font font; // at the syllables' cell size
    DeriveReport report;
};

// The cell glyphs of the syllables of font (file names it in failures).
// progress, when given, is called after each pass over the cells.
DerivedFont Derive(
    const BitmapFont& font, const std::string& file, const std::function<void()>& progress = std::function<void()>());

// The code points Derive reads, for ReadBitmapFont.
constexpr CodeRange SyllableRange {FirstSyllable, LastSyllable};

} // namespace hangul

#endif
