// SPDX-License-Identifier: MIT
// The glyph repertoire of a font: syllables composed on demand, jamo drawn
// once from chosen cells, Latin glyphs placed in the cell.
#include "hangul/typeface.hpp"

#include <algorithm>
#include <cstdio>

#include "hangul/bitmapfont.hpp"

namespace hangul {

namespace {

// Without Latin glyphs, the baseline sits an eighth of the cell above its bottom.
constexpr int DescentShare = 8;

// The compatibility consonants U+3131-U+314E in order: an initial index
// (1-19), or minus a final index (1-27) for the clusters that only end a
// syllable.
constexpr std::array<int, FirstCompatibilityVowel - FirstCompatibilityJamo> ConsonantJamo {1, 2, -3, 3, -5, -6, 4, 5, 6,
    -9, -10, -11, -12, -13, -14, -15, 7, 8, 9, -18, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

// The sets the jamo come from. Initial set 0 (before ㅏ-like vowels, no
// final) has the consonants at their tallest and fullest; vowel set 1 (no
// final, after consonants other than ㄱ and ㅋ) has the longest strokes; final
// set 3 (under ㅗ ㅛ ㅜ ㅠ ㅡ) has the clusters across the whole width. Each
// cell is then moved so that its ink is centred in the cell.
constexpr int JamoInitialSet = 0;
constexpr int JamoVowelSet = 1;
constexpr int JamoFinalSet = 3;

// How far the cell must move for its ink's bounding box to be centred, the
// odd pixel to the left and top; a blank cell stays where it is.
void Centre(const Rows& cell, const CellSize& size, JamoPlacement& placement)
{
    int top = size.height;
    int bottom = -1;
    std::uint16_t columns = 0;
    for (int r = 0; r < size.height; ++r) {
        const std::uint16_t row = cell[static_cast<std::size_t>(r)];
        if (row != 0) {
            top = std::min(top, r);
            bottom = r;
            columns = static_cast<std::uint16_t>(columns | row);
        }
    }
    if (bottom < 0) {
        return;
    }
    int left = 0;
    while ((columns & (0x8000U >> left)) == 0) {
        ++left;
    }
    int right = CellSide - 1;
    while ((columns & (0x8000U >> right)) == 0) {
        --right;
    }
    placement.down = (size.height - (bottom - top + 1)) / 2 - top;
    placement.right = (size.width - (right - left + 1)) / 2 - left;
}

std::string CodePointName(char32_t codePoint)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

int JamoCell(char32_t codePoint)
{
    if (codePoint >= FirstCompatibilityVowel) {
        return FirstCellOfSet(VowelGroup, JamoVowelSet) + static_cast<int>(codePoint - FirstCompatibilityVowel) + 1;
    }
    const int jamo = ConsonantJamo[codePoint - FirstCompatibilityJamo];
    return jamo > 0 ? FirstCellOfSet(InitialGroup, JamoInitialSet) + jamo
                    : FirstCellOfSet(FinalGroup, JamoFinalSet) - jamo;
}

} // namespace

JamoPlacement PlaceJamo(const Font& font, char32_t codePoint)
{
    JamoPlacement placement {JamoCell(codePoint), 0, 0};
    Centre(font.cells[static_cast<std::size_t>(placement.cell)], font.size, placement);
    return placement;
}

Rows PlacedJamo(const Font& font, const JamoPlacement& placement)
{
    const Rows& cell = font.cells[static_cast<std::size_t>(placement.cell)];
    Rows moved {};
    for (int r = 0; r < font.size.height; ++r) {
        const int from = r - placement.down;
        if (from >= 0 && from < font.size.height) {
            const unsigned row = cell[static_cast<std::size_t>(from)];
            moved[static_cast<std::size_t>(r)]
                = static_cast<std::uint16_t>(placement.right >= 0 ? row >> placement.right : row << -placement.right);
        }
    }
    return moved;
}

Typeface::Typeface(const Font& font)
    : font_(font)
    , size_(font.size)
    , descent_(font.size.height / DescentShare)
    , box_ {font.size.width, hangul::GlyphOf(font, BoxCodePoint)}
{
    latin_[0] = Glyph {size_.width, {}};
    hasLatin_[0] = true;
    for (std::size_t j = 0; j < JamoCount; ++j) {
        const JamoPlacement placement = PlaceJamo(font, FirstCompatibilityJamo + static_cast<char32_t>(j));
        jamo_[j] = Glyph {size_.width, PlacedJamo(font, placement)};
    }
}

bool Typeface::Has(char32_t codePoint) const
{
    if (codePoint >= FirstLatin && codePoint <= LastLatin) {
        return hasLatin_[codePoint - FirstLatin];
    }
    return (codePoint >= FirstCompatibilityJamo && codePoint <= LastCompatibilityJamo)
        || (codePoint >= FirstSyllable && codePoint <= LastSyllable) || codePoint == BoxCodePoint;
}

Glyph Typeface::GlyphOf(char32_t codePoint) const
{
    if (!Has(codePoint) || codePoint == BoxCodePoint) {
        return box_;
    }
    if (codePoint <= LastLatin) {
        return latin_[codePoint - FirstLatin];
    }
    if (codePoint <= LastCompatibilityJamo) {
        return jamo_[codePoint - FirstCompatibilityJamo];
    }
    return Glyph {size_.width, hangul::GlyphOf(font_, codePoint)};
}

int Typeface::WidthOf(char32_t codePoint) const
{
    return codePoint <= LastLatin && Has(codePoint) ? latin_[codePoint - FirstLatin].width : size_.width;
}

void Typeface::AddLatin(const BitmapFont& latin, const std::string& file)
{
    // The numbers come from the file: they are summed and offset in a type
    // wide enough for any two of them, and each is bounded before it is kept.
    using Wide = long long;
    const Wide ascent = latin.ascent;
    const Wide descent = latin.descent;
    const Wide height = ascent + descent;
    if (height > size_.height) {
        throw Failure("Latin glyphs " + std::to_string(height) + " pixels high do not fit the "
                + std::to_string(size_.width) + "x" + std::to_string(size_.height) + " cell",
            file);
    }
    if (ascent > size_.height || descent > size_.height) {
        throw Failure("Latin font's ascent " + std::to_string(ascent) + " and descent " + std::to_string(descent)
                + " do not fit the " + std::to_string(size_.width) + "x" + std::to_string(size_.height) + " cell",
            file);
    }
    descent_ = static_cast<int>(std::max<Wide>(0, descent));
    for (char32_t cp = FirstLatin; cp <= LastLatin; ++cp) {
        const BitmapGlyph* source = latin.Find(cp);
        if (source == nullptr) {
            continue;
        }
        const std::string name = "Latin glyph " + CodePointName(cp);
        if (source->advance < 1 || source->advance > CellSide) {
            throw Failure(
                name + " is " + std::to_string(source->advance) + " pixels wide, not 1 to " + std::to_string(CellSide),
                file);
        }
        Glyph glyph {source->advance, {}};
        // The glyph's top row, counted down from the cell's top.
        const Wide top = Wide {size_.height} - descent_ - source->yOffset - source->height;
        for (int r = 0; r < source->height; ++r) {
            const std::uint32_t row = source->rows[static_cast<std::size_t>(r)];
            for (int c = 0; c < source->width; ++c) {
                if ((row & (0x80000000U >> c)) == 0) {
                    continue;
                }
                const Wide x = Wide {source->xOffset} + c;
                const Wide y = top + r;
                if (x < 0 || x >= glyph.width || y < 0 || y >= size_.height) {
                    throw Failure(name + " reaches outside its " + std::to_string(glyph.width) + "x"
                            + std::to_string(size_.height) + " box",
                        file);
                }
                glyph.rows[static_cast<std::size_t>(y)] |= static_cast<std::uint16_t>(0x8000U >> x);
            }
        }
        latin_[cp - FirstLatin] = glyph;
        hasLatin_[cp - FirstLatin] = true;
    }
}

std::vector<char32_t> Typeface::CodePoints() const
{
    std::vector<char32_t> codePoints;
    codePoints.reserve(LatinCount + JamoCount + SyllableCount + 1);
    for (char32_t cp = FirstLatin; cp <= LastLatin; ++cp) {
        if (hasLatin_[cp - FirstLatin]) {
            codePoints.push_back(cp);
        }
    }
    for (char32_t cp = FirstCompatibilityJamo; cp <= LastCompatibilityJamo; ++cp) {
        codePoints.push_back(cp);
    }
    for (char32_t cp = FirstSyllable; cp <= LastSyllable; ++cp) {
        codePoints.push_back(cp);
    }
    codePoints.push_back(BoxCodePoint);
    return codePoints;
}

} // namespace hangul
