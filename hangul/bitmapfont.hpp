// SPDX-License-Identifier: MIT
// Bitmap fonts of other families as this project reads them: GNU .hex
// (16 pixels high, 8 to 32 wide) and BDF 2.1 in Unicode, ISO 8859-1 or
// KS X 1001 (KSC5601.1987-0, mapped to Unicode through iconv's EUC-KR).
#ifndef HANGUL_BITMAPFONT_HPP
#define HANGUL_BITMAPFONT_HPP

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace hangul {

// A glyph in BDF terms: a width x height bitmap whose bottom-left pixel
// sits xOffset right of and yOffset above the origin on the baseline.
struct BitmapGlyph {
    char32_t codePoint = 0;
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;
    int advance = 0;
    std::vector<std::uint32_t> rows; // top to bottom, column 0 at bit 31
};

struct BitmapFont {
    int ascent = 0; // rows above the baseline
    int descent = 0; // rows below it
    // The box that holds every glyph, placed as a glyph's.
    int boxWidth = 0;
    int boxHeight = 0;
    int boxX = 0;
    int boxY = 0;
    std::vector<BitmapGlyph> glyphs; // sorted by code point, one each
    // The copyright and licence the font carries, one line each.
    std::vector<std::string> notices;

    // The glyph of a code point, or null.
    const BitmapGlyph* Find(char32_t codePoint) const;
};

// The widest glyph a row can hold.
constexpr int MaxBitmapWidth = 32;
// Sizes, offsets, advances and the line's ascent and descent beyond this
// many pixels are refused, so that sums of a few of them fit an int.
constexpr int MaxBitmapMetric = 1 << 14;
// Longer lines are refused rather than read whole.
constexpr std::size_t MaxBitmapLine = 4096;

// Maps a bitmap font's codes to code points by its charset, named by
// CHARSET_REGISTRY and CHARSET_ENCODING.
class Charset {
public:
    // Throws Failure, naming file, for a charset that is not mapped.
    Charset(const std::string& registry, const std::string& encoding, const std::string& file);
    ~Charset();
    Charset(const Charset&) = delete;
    Charset& operator=(const Charset&) = delete;

    // The code point of a code, false when the charset has none for it.
    bool Map(int code, char32_t& codePoint);

private:
    enum class Kind { Unicode, Latin1, KsX1001 };
    bool MapKsX1001(int code, char32_t& codePoint);

    Kind kind_;
    void* convert_ = nullptr; // iconv's EUC-KR decoder
};

// Code points a reader keeps; glyphs outside are passed over unread.
struct CodeRange {
    char32_t first = 0;
    char32_t last = 0x10FFFF;
};

// Reads a BDF font (a file that starts with STARTFONT) or a .hex font;
// throws Failure, naming the line, for anything malformed.
BitmapFont ReadBitmapFont(const std::string& path, CodeRange keep = {});

// The same from an open stream; path only names it in failures.
BitmapFont ReadBitmapFont(std::FILE* file, const std::string& path, CodeRange keep = {});

} // namespace hangul

#endif
