// SPDX-License-Identifier: MIT
// Deriving the 8 x 4 x 4 jamo cells from the precomposed syllables of a
// bitmap font, at the font's own cell size.
#ifndef HANGUL_DERIVE_HPP
#define HANGUL_DERIVE_HPP

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hangul/bitmapfont.hpp"
#include "hangul/font.hpp"
#include "hangul/layout.hpp"
#include "hangul/weights.hpp"

namespace hangul {

// How well the cells compose a group of the font's syllables back.
struct ComposeTally {
    int present = 0; // syllables the font has
    int exact = 0; // of them, composed back exactly
    long wrongPixels = 0; // composed pixels that differ from the font's
    long inkPixels = 0; // ink pixels of the font's syllables
    long long weightedWrong = 0; // wrong pixels, each by its syllable's weight
    long long weightedInk = 0;
};

struct DeriveReport {
    ComposeTally all;
    ComposeTally common; // the 2,350 syllables of KS X 1001
    int borrowedCells = 0; // cells no syllable uses, taken from another set
    // Ink pixels of a cell where no other set of its jamo has ink at or
    // next to the pixel, while a jamo it is drawn with has ink there in its
    // sets: strokes of the other jamo.
    long foreignPixels = 0;
    long cellInk = 0; // ink pixels of all cells
};

// One syllable of the font beside its composition.
struct ComposedSyllable {
    char32_t codePoint;
    std::uint32_t weight;
    int wrongPixels;
    std::array<int, 3> cells; // initial, vowel, final (-1: none)
    Rows source; // placed on the cell
    Rows composed;
};

struct DerivedFont {
    Font font; // at the syllables' cell size
    DeriveReport report;
    std::vector<ComposedSyllable> syllables; // in code point order
};

// The cell glyphs of the syllables of font (file names it in failures),
// each syllable counted by its weight (by index from U+AC00). progress,
// when given, is called after each pass over the cells.
DerivedFont Derive(const BitmapFont& font, const std::string& file, const SyllableWeights& weights,
    const std::function<void()>& progress = std::function<void()>());

// The n syllables whose composition is furthest from the font's, by wrong
// pixels times weight (ties: the lower code point first).
std::vector<ComposedSyllable> Worst(const DerivedFont& derived, std::size_t n);

// The code points Derive reads, for ReadBitmapFont.
constexpr CodeRange SyllableRange {FirstSyllable, LastSyllable};

} // namespace hangul

#endif
