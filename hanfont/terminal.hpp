// SPDX-License-Identifier: MIT
// Drawing in the terminal: pictures as text, and the terminal's width.
#ifndef HANFONT_TERMINAL_HPP
#define HANFONT_TERMINAL_HPP

#include <cstdio>
#include <string>

#include "hanfont/picture.hpp"

namespace hanfont {

// Writes text on standard output; throws hangul::Failure when it cannot.
void Print(const std::string& text);

// Flushes standard output; throws hangul::Failure, as Print does, when what
// was printed on it could not all be written.
void FlushStandardOutput();

// The most columns a terminal reports: its width is 16 bits.
constexpr int LargestColumns = 65535;

// Columns of the terminal on standard output, else $COLUMNS, else 80; at
// most 65535, the most a terminal reports.
int TerminalColumns();

// Each prints on out and throws hangul::Failure when it cannot.

// Two pixel rows a line with the half blocks ▀ ▄ █ and space.
void PrintHalfBlocks(const Picture& picture, std::FILE* out);

// One line a pixel row, '#' for ink and '.' for anything else.
void PrintAscii(const Picture& picture, std::FILE* out);

// The glyph sets, each under its name, then the Latin glyphs, as many a line
// as columns hold.
void PrintSheet(const Font& font, const std::vector<Glyph>& latin, int scale, int columns, std::FILE* out);

} // namespace hanfont

#endif
