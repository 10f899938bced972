// SPDX-License-Identifier: MIT
// The tables every sfnt font of ours shares, whatever holds its glyphs
// (bitmaps in otb, outlines in ttf), and the font file around them.
#ifndef HANFONT_SFNT_HPP
#define HANFONT_SFNT_HPP

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hanfont/export.hpp"
#include "hangul/typeface.hpp"

namespace hanfont::sfnt {

constexpr std::uint32_t Version1 = 0x00010000;
constexpr std::uint32_t KoreanWansungCodePage = 1U << 19;
constexpr std::uint32_t KoreanJohabCodePage = 1U << 21;

// A big-endian table under construction.
class Table {
public:
    Table& U8(unsigned value)
    {
        bytes_.push_back(static_cast<unsigned char>(value));
        return *this;
    }
    Table& U16(unsigned value) { return U8(value >> 8).U8(value); }
    Table& I16(int value) { return U16(static_cast<unsigned>(value) & 0xFFFF); }
    Table& U32(std::uint32_t value) { return U16(value >> 16).U16(value & 0xFFFF); }
    Table& Append(const Table& other);
    Table& Append(const std::string& text);
    void Reserve(std::size_t bytes) { bytes_.reserve(bytes); }
    // Grows the table by bytes zero bytes and returns where they start.
    unsigned char* Extend(std::size_t bytes)
    {
        bytes_.resize(bytes_.size() + bytes);
        return bytes_.data() + bytes_.size() - bytes;
    }
    void PutU32(std::size_t at, std::uint32_t value);
    std::size_t Size() const { return bytes_.size(); }
    const std::vector<unsigned char>& Bytes() const { return bytes_; }

    // The sum of the table's big-endian 32-bit words, zero-padded.
    std::uint32_t Checksum() const;

private:
    std::vector<unsigned char> bytes_;
};

// A rectangle in font units, y up.
struct Bounds {
    int xMin = 0;
    int yMin = 0;
    int xMax = 0;
    int yMax = 0;
};

// What the shared tables say of the font, in font units where not told.
struct Facts {
    int unitsPerPixel = 0;
    int height = 0; // pixels: the em and the smallest readable size
    int ascent = 0;
    int descent = 0; // positive, below the baseline
    Bounds bounds; // of all glyphs
    int widestAdvance = 0;
    int leastLeftBearing = 0;
    int leastRightBearing = 0;
    int widestExtent = 0; // of left bearing plus ink
    int averageWidth = 0;
    bool oneWidth = false;
    std::uint32_t codePages = 0; // OS/2 ulCodePageRange1
    std::int16_t indexToLocFormat = 0; // head: 0 short loca offsets, 1 long
    std::vector<char32_t> codePoints; // of glyph id 1 on, ascending
};

// Advance and left side bearing of every glyph, by id.
struct HorizontalMetric {
    int advance;
    int leftBearing;
};

// The facts of a font whose glyphs fill their cells from the left: the
// bounds are the cells', no bearings, Korean Wansung the code page.
Facts FactsOf(const hangul::Typeface& typeface, const ExportSet& set, int unitsPerPixel);

Table Head(const Facts& facts);
Table Hhea(const Facts& facts, const std::vector<HorizontalMetric>& metrics);
Table Hmtx(const std::vector<HorizontalMetric>& metrics);
Table OS2(const Facts& facts);
Table Cmap(const Facts& facts);
Table Post(const Facts& facts);
// Throws hangul::Failure when a name does not fit the table's 16-bit lengths
// and offsets.
Table Name(const Facts& facts, const std::string& family, const std::string& copyright);

// The table directory and the tables, each at a 4-byte boundary, with the
// checksums and head's whole-font adjustment.
std::vector<unsigned char> Assemble(std::vector<std::pair<std::string, Table>> tables);

} // namespace hanfont::sfnt

#endif
