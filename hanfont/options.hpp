// SPDX-License-Identifier: MIT
// hanfont's command line: its options, and the request they make, parsed once
// by the rows of the command table (commands.hpp).
#ifndef HANFONT_OPTIONS_HPP
#define HANFONT_OPTIONS_HPP

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hangul/font.hpp"
#include "hangul/reduce.hpp"

namespace hanfont {

constexpr const char* Program = "hanfont";

struct Command;

// The font file formats of the family.
enum class FontFormat { Full, Iyagi, Reduced };

// The largest --scale; a sheet of 16x16 cells at this scale is 28,701 x
// 16,401 pixels.
constexpr int LargestScale = 64;

// Every option of any command; the rows of Options() say what each is.
enum class Option { Size, Latin, Scale, Ascii, Output, Family, Copyright, To, Report, Method, Text, Name };

struct Request {
    const Command* command = nullptr;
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
    std::optional<std::string> name; // c: the C identifier the names start with
    std::vector<hangul::CellSize> sizes; // reduce: one; sizes: any number
    std::optional<hangul::Method> method;
    std::optional<std::string> shown; // sizes --text
    std::vector<std::string> inputs; // every file the command reads: operands and options
};

// A command line that makes no sense; what() says what is wrong.
class CommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OptionSpec {
    Option option;
    const char* name; // the long name without "--"
    char letter; // the short name, or 0
    const char* argument; // the usage's name of the value, or null when it takes none
    const char* help;
    // Checks the value (throws CommandLineError) and puts it into the request.
    void (*take)(Request& request, const std::string& value);
    bool input = false; // the value names a file the command reads
    bool letterInUsage = false; // the usage shows "-o FILE", not "--output FILE"
};

// Every option, in the order the help lists them.
const std::vector<OptionSpec>& Options();
const OptionSpec& SpecOf(Option option);

// A WxH cell size; throws CommandLineError for anything else.
hangul::CellSize ParseSize(const std::string& text);

// Prints what is wrong with the command line and where to look for help,
// and exits with status 1.
[[noreturn]] void RefuseCommandLine(const std::string& what, const Command* command);

// What ParseCommandLine ends with instead of a request: the help or version
// text to print, or what is wrong and with which command (or null).
class CommandLineAnswer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CommandLineRefusal : public CommandLineError {
public:
    CommandLineRefusal(const std::string& what, const Command* command)
        : CommandLineError(what)
        , command(command)
    {
    }
    const Command* command;
};

// Parses the arguments; throws CommandLineAnswer or CommandLineRefusal when
// they make no request.
Request ParseCommandLine(int argc, char* argv[]);

// ParseCommandLine, but prints help or the version and exits, or prints what
// is wrong and exits with status 1 when they are not a valid command line.
Request ParseArguments(int argc, char* argv[]);

} // namespace hanfont

#endif
