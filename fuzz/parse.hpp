// SPDX-License-Identifier: MIT
// hanfont's command-line parser for harnesses: the request some words make.
#ifndef FUZZ_PARSE_HPP
#define FUZZ_PARSE_HPP

#include <getopt.h>
#include <optional>
#include <string>
#include <vector>

#include "hanfont/options.hpp"

namespace fuzzing {

// The request words give (words[0] the program), or none when the parser
// refused them or answered with help or the version.
inline std::optional<hanfont::Request> Parse(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    optind = 0; // glibc: start getopt afresh
    try {
        return hanfont::ParseCommandLine(static_cast<int>(words.size()), argv.data());
    } catch (const hanfont::CommandLineAnswer&) {
    } catch (const hanfont::CommandLineRefusal&) {
    }
    return std::nullopt;
}

} // namespace fuzzing

#endif
