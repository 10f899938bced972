// SPDX-License-Identifier: MIT
// Helpers for the end-to-end tests: running a built program, and files in a
// scratch folder of the test's own.
#ifndef TESTS_SUPPORT_HPP
#define TESTS_SUPPORT_HPP

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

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

// The line hanfont prints after an error in a command line, as coreutils
// do: "Try 'hanfont COMMAND --help'.", or without a command.
inline std::string TryHelp(const std::string& command)
{
    return "Try 'hanfont " + (command.empty() ? "" : command + " ") + "--help'.\n";
}

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& data);
bool Exists(const std::string& path);

} // namespace testsupport

#endif
