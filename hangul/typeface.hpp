// SPDX-License-Identifier: MIT
// Every glyph a font of the family can show, each with its own width: the
// composed syllables, the compatibility jamo drawn from the font's cells, the
// space, optional Latin glyphs from another font, and a hollow box for the rest.
#ifndef HANGUL_TYPEFACE_HPP
#define HANGUL_TYPEFACE_HPP

#include <array>
#include <string>
#include <vector>

#include "hangul/font.hpp"

namespace hangul {

struct BitmapFont;

// A glyph as tall as the font's cell: rows top to bottom, column 0 at bit 15,
// only the top-left width x cell height pixels used.
struct Glyph {
    int width = 0;
    Rows rows {};
    bool operator==(const Glyph& other) const { return width == other.width && rows == other.rows; }
};

constexpr char32_t FirstLatin = 0x20; // the space
constexpr char32_t LastLatin = 0x7E;
constexpr char32_t FirstCompatibilityJamo = 0x3131; // ㄱ
constexpr char32_t LastCompatibilityJamo = 0x3163; // ㅣ
constexpr char32_t FirstCompatibilityVowel = 0x314F; // ㅏ
// The replacement character carries the hollow box, so that exports can name
// it as the glyph shown for anything missing.
constexpr char32_t BoxCodePoint = 0xFFFD;

// Where a compatibility jamo's glyph comes from: one of the font's cells,
// moved down and right (negative: up and left) so that its ink is centred.
struct JamoPlacement {
    int cell = 0;
    int down = 0;
    int right = 0;
};

JamoPlacement PlaceJamo(const Font& font, char32_t codePoint);

// The cell of placement, moved; no ink leaves the glyph.
Rows PlacedJamo(const Font& font, const JamoPlacement& placement);

class Typeface {
public:
    // The font's syllables, jamo, a blank space of the cell's size and the box.
    explicit Typeface(const Font& font);

    // Takes latin's glyphs U+0020-U+007E (those it has, its space in place of
    // the blank one) at their own widths. The cell's baseline moves to
    // latin's, so that its bottom rows are the cell's bottom rows. Throws
    // Failure naming file when latin is taller than the cell or a glyph
    // reaches outside its box or past 16 columns.
    void AddLatin(const BitmapFont& latin, const std::string& file);

    // The font the syllables and jamo are drawn from.
    const Font& Cells() const { return font_; }
    // Every glyph is this high; syllables, jamo and the box this wide.
    const CellSize& Size() const { return size_; }
    // Rows of the cell below the baseline.
    int Descent() const { return descent_; }

    // The glyph of a code point, or the hollow box when there is none.
    Glyph GlyphOf(char32_t codePoint) const;
    // Its width, without drawing it.
    int WidthOf(char32_t codePoint) const;
    bool Has(char32_t codePoint) const;
    const Glyph& Box() const { return box_; }

    // Every code point with a glyph, ascending (the box's included).
    std::vector<char32_t> CodePoints() const;

private:
    static constexpr std::size_t LatinCount = LastLatin - FirstLatin + 1;
    static constexpr std::size_t JamoCount = LastCompatibilityJamo - FirstCompatibilityJamo + 1;

    Font font_;
    CellSize size_;
    int descent_;
    Glyph box_;
    std::array<Glyph, LatinCount> latin_ {};
    std::array<bool, LatinCount> hasLatin_ {};
    std::array<Glyph, JamoCount> jamo_ {};
};

} // namespace hangul

#endif
