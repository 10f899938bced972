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

using hangul::FontFormat;

// The largest --scale; a sheet of 16x16 cells at this scale is 28,701 x
// 16,401 pixels.
constexpr int MaxScale = 64;

// Every option of any command; the rows of Options() say what each is.
enum class Option {
    Size,
    Latin,
    Scale,
    Ascii,
    Width,
    Output,
    Family,
    Copyright,
    To,
    Report,
    Method,
    Text,
    Name,
    Face,
    PixelSize,
    Weights,
    Worst,
    WorstPng,
    Force
};

struct Request {
    const Command* command = nullptr; // null when there is only the answer to print
    std::string answer; // the help or the version asked for
    std::string font;
    std::string text;
    std::optional<hangul::CellSize> size;
    std::optional<int> scale;
    bool ascii = false;
    std::optional<int> width; // text: the columns it wraps at in the terminal
    std::string output;
    std::string latin; // a BDF or .hex font for U+0020-U+007E, or empty
    std::string copyright; // the exported font's COPYRIGHT and NOTICE
    std::string family; // the exported font's family, empty for one from the file name
    std::optional<FontFormat> to;
    bool report = false;
    std::optional<std::string> name; // c, arduino: the C identifier the names start with
    bool force = false; // arduino: write into a folder that is not empty
    std::vector<hangul::CellSize> sizes; // reduce: one; sizes: any number
    std::optional<hangul::Method> method;
    std::optional<std::string> shown; // sizes --text
    std::optional<int> face; // of a font collection, for the font FreeType reads
    std::optional<int> pixelSize; // of a scalable font, or a bitmap font's strike
    std::string weights; // derive: a file of syllable weights, or empty
    std::optional<int> worst; // derive: how many of the worst syllables to list
    std::string worstPng; // derive: where to draw them, or empty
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

// What ParseCommandLine throws for a command line that is not valid: what is
// wrong and with which command (or null).
class CommandLineRefusal : public CommandLineError {
public:
    CommandLineRefusal(const std::string& what, const Command* command)
        : CommandLineError(what)
        , command(command)
    {
    }
    const Command* command;
};

// Parses the arguments: a command to run, or the help or version asked for;
// throws CommandLineRefusal when they are not a valid command line.
Request ParseCommandLine(int argc, char* argv[]);

// ParseCommandLine, but prints what is wrong and exits with status 1 when
// they are not a valid command line.
Request ParseArguments(int argc, char* argv[]);

} // namespace hanfont

#endif
