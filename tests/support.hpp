// SPDX-License-Identifier: MIT
// What the tests share: the programs under test and the sample, running a
// built program, files in a scratch folder of the test's own, the sample at
// any cell size, a font file's cells, and the runner of refusal tables.
#ifndef TESTS_SUPPORT_HPP
#define TESTS_SUPPORT_HPP

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// The programs and the sample files, where the build has them.
inline const std::string Hanfont = HANFONT_PATH;
inline const std::string Glyrelay = GLYRELAY_PATH;
inline const std::string Pixpare = PIXPARE_PATH;
inline const std::string Sample = SAMPLE_FONT; // the IYAGI sample font
inline const std::string SampleAscii = SAMPLE_ASCII; // its Latin companion, a .hex font

struct Outcome {
    int status = -1; // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs program with args, standard input from stdinPath, and collects what it
// prints.
Outcome RunProgram(
    const std::string& program, const std::vector<std::string>& args, const std::string& stdinPath = "/dev/null");

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string Path(const std::string& name) const { return (root / name).string(); }

private:
    std::filesystem::path root;
};

// The sample as a full-size font in dir (made by glyrelay) or reduced to
// width x height (by pixpare from that), made once for each size.
std::string SampleAt(const ScratchDir& dir, int width, int height);

// A full-size or reduced font file's cells as they are stored: for each of
// the 360 cells, height rows, column 0 at bit 15.
struct Cells {
    int width;
    int height;
    std::vector<std::vector<std::uint16_t>> cells;
};
Cells ReadCells(const std::string& path, int width, int height);

// The syllable's glyph composed from the cells by the layout's rules: the
// OR of its jamo's cells.
std::vector<std::uint16_t> Compose(const Cells& font, char32_t syllable);

// A command line that is refused, and all it prints on standard error.
struct Refusal {
    std::vector<std::string> args;
    std::string err;
};

// Runs program with each case's arguments and expects exit status 1, the
// case's err and nothing on standard output, then check, if given. Cases
// Windows cannot run are skipped there: /dev/full, and bytes that are not
// UTF-8, which a UTF-16 command line cannot carry.
void ExpectRefusals(const std::string& program, const std::vector<Refusal>& cases,
    const std::function<void(const Refusal&)>& check = nullptr);

#ifdef _WIN32
constexpr bool OnWindows = true;
#else
constexpr bool OnWindows = false;
#endif

// What a C program printing text to its standard output in the default text
// mode gives: the text as it is, or on Windows with "\r\n" for every "\n", as
// MS-DOS and Windows consoles have it. hanfont writes its output in binary
// mode and is compared with the text itself.
std::string ConsoleText(const std::string& text);

// text split at its line ends, without them.
std::vector<std::string> Lines(const std::string& text);

// The line hanfont prints after an error in a command line, as coreutils
// do: "Try 'hanfont COMMAND --help'.", or without a command.
inline std::string TryHelp(const std::string& command)
{
    return "Try 'hanfont " + (command.empty() ? "" : command + " ") + "--help'.\n";
}

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& data);
bool Exists(const std::string& path);

// A program on PATH, or "" when there is none.
std::string FindProgram(const std::string& name);

} // namespace testsupport

#endif
