// SPDX-License-Identifier: MIT
// Any font file as a bitmap font: .hex and BDF by this project's reader,
// every other format FreeType reads (TrueType, OpenType and collections,
// PCF also compressed, OpenType bitmap) through FreeType, scalable fonts
// rendered in one colour with their own hinting.
#ifndef HANGUL_FONTFILE_HPP
#define HANGUL_FONTFILE_HPP

#include <optional>
#include <string>

#include "hangul/bitmapfont.hpp"

namespace hangul {

struct FaceChoice {
    int face = 0; // in a collection
    std::optional<int> pixelSize; // scalable: the em in pixels; bitmap: the strike's height
};

// The largest --pixel-size; the cell holds at most 16 rows, and a larger em
// only makes glyphs that do not fit it.
constexpr int MaxPixelSize = 64;

// Whether this build reads fonts through FreeType.
bool ReadsOutlineFonts();

// Reads path's glyphs of keep; a scalable font is rendered at the chosen
// size or else at defaultPixelSize. Throws Failure, naming path, for a
// file no reader takes.
BitmapFont ReadFontFile(
    const std::string& path, CodeRange keep, const FaceChoice& choice = {}, int defaultPixelSize = 16);

} // namespace hangul

#endif
