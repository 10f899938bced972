// SPDX-License-Identifier: MIT
// Fonts of the 8 x 4 x 4 family in their three file formats (full-size,
// IYAGI, reduced), all held as 360 cells of up to 16 x 16 pixels.
#ifndef HANGUL_FONT_HPP
#define HANGUL_FONT_HPP

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <vector>

#include "hangul/layout.hpp"

namespace hangul {

// What went wrong, and the file it concerns (may be empty).
class Failure : public std::runtime_error {
public:
    Failure(const std::string& what, std::string file)
        : std::runtime_error(what)
        , file_(std::move(file))
    {
    }
    const std::string& File() const { return file_; }

private:
    std::string file_;
};

// A file open for reading, closed when it goes.
using InputFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The one way a file is opened to be read: in binary; throws Failure naming
// path, with the system's reason, when it cannot be.
InputFile OpenInput(const std::string& path);

struct CellSize {
    int width = CellSide;
    int height = CellSide;
};

constexpr bool IsFullSize(const CellSize& size) { return size.width == CellSide && size.height == CellSide; }

// A decimal number from lowest to highest, digits only and no more of them
// than highest has.
std::optional<int> ParseNumber(const std::string& text, int lowest, int highest);

// "WxH", each from 1 to 16.
std::optional<CellSize> ParseCellSize(const std::string& text);

// "WxH".
std::string SizeName(const CellSize& size);

// Bytes a row in a font file of this cell size: 1 up to 8 columns, else 2.
std::size_t RowBytes(const CellSize& size);

// A glyph: rows top to bottom, column 0 at bit 15; only the top-left
// width x height pixels are used.
using Rows = std::array<std::uint16_t, CellSide>;

struct Font {
    CellSize size;
    std::array<Rows, CellCount> cells {};
};

// Reads a full-size or IYAGI font, or with size a reduced one as pixpare
// writes it; throws Failure when the file does not fit.
Font LoadFont(const std::string& path, std::optional<CellSize> size);

// The same for a file's bytes already read; path only names it in failures.
Font DecodeFont(const std::vector<unsigned char>& data, std::optional<CellSize> size, const std::string& path);

// The family's three file formats.
enum class FontFormat { Full, Iyagi, Reduced };

// The format a font of this cell size is written in when none is asked for:
// full-size at 16 x 16, else reduced.
FontFormat DefaultFormat(const CellSize& size);

// The full-size and IYAGI formats hold 16 x 16 cells only: throws Failure
// naming file when format cannot hold cells of this size.
void CheckFormatHolds(FontFormat format, const CellSize& size, const std::string& file);

// The font in format (at 16 x 16 the reduced format is the full-size one);
// throws as CheckFormatHolds does, naming file.
std::vector<unsigned char> EncodeFont(const Font& font, FontFormat format, const std::string& file);

// The font's cells in the file format of its size: full-size at 16 x 16,
// else reduced as pixpare writes it.
std::vector<unsigned char> EncodeCells(const Font& font);

// A 16 x 16 font as an IYAGI file: the header text and zero bytes, then the
// sets, each followed by its zero padding cells (IyagiFullBytes in all).
// Throws Failure for any other cell size.
std::vector<unsigned char> EncodeIyagi(const Font& font);

// The glyph of a character: a composed syllable, a blank space, or a hollow
// box for anything the font has no glyph for.
Rows GlyphOf(const Font& font, char32_t codePoint);
// A syllable's glyph: the OR of its cells.
Rows ComposedGlyph(const Font& font, const SyllableCells& cells);

} // namespace hangul

#endif
