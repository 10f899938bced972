// SPDX-License-Identifier: MIT
// libFuzzer harness: hanfont's command line, the input's words split at NUL
// bytes. A command line it accepts must hold only values in range.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/parse.hpp"
#include "hanfont/commands.hpp"
#include "hanfont/options.hpp"

namespace {

constexpr std::size_t MostWords = 48;
// The limits the manual page gives.
constexpr std::size_t LongestFamily = 55;
constexpr std::size_t LongestCopyright = 1000;

void Check(bool holds)
{
    if (!holds) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> words {"hanfont"};
    std::string word;
    for (std::size_t i = 0; i < size && words.size() < MostWords; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    const std::optional<hanfont::Request> parsed = fuzzing::Parse(words);
    if (!parsed) {
        return 0; // a usage error, help or version: an answer
    }
    const hanfont::Request& request = *parsed;
    if (request.scale) {
        Check(*request.scale >= 1 && *request.scale <= hanfont::MaxScale);
    }
    for (const hangul::CellSize& cell : request.sizes) {
        Check(cell.width >= 1 && cell.width <= hangul::CellSide && cell.height >= 1 && cell.height <= hangul::CellSide);
    }
    const std::string command = request.command->name;
    if (command == "reduce") {
        Check(request.sizes.size() == 1 && !request.output.empty());
    }
    Check((command != "bdf" && command != "otb") || !request.output.empty());
    Check(request.output != "-" || (command != "c" && command != "sizes" && !request.report));
    for (const std::string& input : request.inputs) {
        Check(!input.empty());
    }
    Check(request.family.size() <= LongestFamily && request.copyright.size() <= LongestCopyright);
    return 0;
}
