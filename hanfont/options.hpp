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

enum class Command { Sheet, Text, Bdf, Reduce, Sizes };

struct Request {
    Command command = Command::Sheet;
    std::string font;
    std::string text;
    std::optional<hangul::CellSize> size;
    std::optional<int> scale;
    bool ascii = false;
    std::string output;
    std::vector<hangul::CellSize> sizes; // reduce: one; sizes: any number
    std::optional<hangul::Method> method;
    bool report = false;
    std::optional<std::string> shown; // sizes --text
};

// Parses the arguments; prints help or the version and exits, or prints the
// usage and exits with status 1 when they are not a valid command line.
Request ParseArguments(int argc, char* argv[]);

} // namespace hanfont

#endif
