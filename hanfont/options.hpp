// SPDX-License-Identifier: MIT
// hanfont's command line: the command, its operands and options, parsed once.
#ifndef HANFONT_OPTIONS_HPP
#define HANFONT_OPTIONS_HPP

#include <optional>
#include <string>
#include <vector>

#include "hangul/font.hpp"
#include "hangul/reduce.hpp"

namespace hanfont {

constexpr const char* Program = "hanfont";

enum class Command { Sheet, Text, Bdf, Otb, Import, Convert, Derive, C, Arduino, Reduce, Sizes };

// The font file formats of the family.
enum class FontFormat { Full, Iyagi, Reduced };

// The largest --scale; a sheet of 16x16 cells at this scale is 28,701 x
// 16,401 pixels.
constexpr int LargestScale = 64;

struct Request {
    Command command = Command::Sheet;
    std::string font;
    std::string text;
    std::optional<hangul::CellSize> size;
    std::optional<int> scale;
    bool ascii = false;
    std::string output;
    std::string latin; // a BDF or .hex font for U+0020-U+007E, or empty
    std::string copyright; // the exported font's COPYRIGHT and NOTICE
    std::string family; // the exported font's family, empty for one from the file name
    std::optional<FontFormat> to;
    bool report = false;
    std::optional<std::string> name; // c, arduino: the C identifier the exported names start with
    bool force = false; // arduino: write into a folder that is not empty
    std::vector<hangul::CellSize> sizes; // reduce: one; sizes: any number
    std::optional<hangul::Method> method;
    std::optional<std::string> shown; // sizes --text
};

// Parses the arguments; prints help or the version and exits, or prints the
// usage and exits with status 1 when they are not a valid command line.
Request ParseArguments(int argc, char* argv[]);

} // namespace hanfont

#endif
