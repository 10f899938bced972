// SPDX-License-Identifier: MIT
// hanfont's command line for harnesses: the request some words make, and
// the command it asks for run.
#ifndef FUZZ_PARSE_HPP
#define FUZZ_PARSE_HPP

#include <getopt.h>
#include <optional>
#include <string>
#include <vector>

#include "hanfont/commands.hpp"
#include "hanfont/options.hpp"
#include "hangul/font.hpp"

namespace fuzzing {

// The request words give (words[0] the program), or none when the parser
// refused them or they ask for help or the version.
inline std::optional<hanfont::Request> Parse(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    optind = 0; // glibc: start getopt afresh
    try {
        hanfont::Request request = hanfont::ParseCommandLine(static_cast<int>(words.size()), argv.data());
        if (request.command != nullptr) {
            return request;
        }
    } catch (const hanfont::CommandLineRefusal&) {
    }
    return std::nullopt;
}

// Parses words and runs the command they ask for; refusals are answers, only
// crashes and undefined behaviour are faults.
inline void Run(const std::vector<std::string>& words)
{
    const std::optional<hanfont::Request> request = Parse(words);
    if (!request) {
        return;
    }
    try {
        request->command->run(*request);
    } catch (const hangul::Failure&) {
    } catch (const hanfont::CommandLineError&) {
    }
}

} // namespace fuzzing

#endif
