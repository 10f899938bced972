// SPDX-License-Identifier: MIT
// hanfont's command-line parser for harnesses: it ends the process on a
// usage error, so the harness's link wraps exit (-Wl,--wrap=exit) and the
// wrapper jumps back here. The jump skips the parser's destructors, so the
// harnesses that include this turn leak checking off. Include it in one
// file of a harness only.
#ifndef FUZZ_PARSE_HPP
#define FUZZ_PARSE_HPP

#include <csetjmp>
#include <getopt.h>
#include <optional>
#include <string>
#include <vector>

#include "hanfont/options.hpp"

extern "C" [[noreturn]] void __real_exit(int status);

namespace fuzzing {

inline std::jmp_buf backToHarness;
inline bool parsing = false;

// The request words give (words[0] the program), or none when the parser
// refused them or printed help or the version.
inline std::optional<hanfont::Request> Parse(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    optind = 0; // glibc: start getopt afresh
    parsing = true;
    if (setjmp(backToHarness) != 0) {
        return std::nullopt;
    }
    hanfont::Request request = hanfont::ParseArguments(static_cast<int>(words.size()), argv.data());
    parsing = false;
    return request;
}

} // namespace fuzzing

extern "C" [[noreturn]] void __wrap_exit(int status)
{
    if (fuzzing::parsing) {
        fuzzing::parsing = false;
        std::longjmp(fuzzing::backToHarness, 1);
    }
    __real_exit(status);
}

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

#endif
