// SPDX-License-Identifier: MIT
// libFuzzer harness: reduce and sizes run as the command line asks, on a
// full-size or IYAGI font made of the input's bytes; the outputs go to
// /dev/null.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/parse.hpp"
#include "fuzz/scratch.hpp"
#include "hangul/font.hpp"

namespace {

// The input: flags, then for each of up to two sizes a width and a height
// byte, then a length byte and the --text, then the font's bytes.
constexpr std::size_t HeaderBytes = 5;
constexpr std::uint8_t SizesFlag = 1; // sizes, else reduce
constexpr std::uint8_t DecimateFlag = 2;
constexpr std::uint8_t ReportFlag = 4;
constexpr std::uint8_t IyagiFlag = 8;
constexpr std::uint8_t PictureFlag = 16; // sizes -o
constexpr std::uint8_t SecondSizeFlag = 32;
constexpr std::size_t LongestText = 16;
// Under the sanitizers the merge search takes a minute at middling sizes;
// these keep a run within a few seconds and still reach
// both ends of each side.
constexpr std::array<int, 3> QuickSides = {1, 15, 16};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < HeaderBytes) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    const bool sizes = (flags & SizesFlag) != 0;
    const bool decimate = !sizes && (flags & DecimateFlag) != 0;
    const auto side = [&](std::uint8_t byte) {
        return decimate ? 1 + byte % hangul::CellSide : QuickSides[byte % QuickSides.size()];
    };
    const std::uint8_t* at = data + HeaderBytes;
    const std::uint8_t* const end = data + size;
    const std::size_t wanted = at < end ? *at++ % LongestText : 0;
    const std::size_t textBytes = std::min(wanted, static_cast<std::size_t>(end - at));
    const std::string text(at, at + textBytes);
    at += textBytes;
    std::vector<std::uint8_t> font(at, end);
    if ((flags & IyagiFlag) != 0) {
        font.insert(font.begin(), hangul::IyagiHeader, hangul::IyagiHeader + hangul::IyagiHeaderLength);
        font.resize(std::max(font.size(), hangul::IyagiMinimumBytes));
    } else {
        font.resize(hangul::FontBytes);
    }

    const fuzzing::Scratch& scratch = fuzzing::Folder();
    std::vector<std::string> words {sizes ? "sizes" : "reduce", scratch.Put("font", font.data(), font.size())};
    words.insert(words.begin(), "hanfont");
    words.push_back(hangul::SizeName({side(data[1]), side(data[2])}));
    if (sizes && (flags & SecondSizeFlag) != 0) {
        words.push_back(hangul::SizeName({side(data[3]), side(data[4])}));
    }
    if (!sizes) {
        words.insert(words.end(), {"-o", "/dev/null", "--method", decimate ? "decimate" : "merge"});
        if ((flags & ReportFlag) != 0) {
            words.push_back("--report");
        }
    } else if ((flags & PictureFlag) != 0) {
        words.insert(words.end(), {"-o", "/dev/null", "--scale", "1"});
        if (!text.empty()) {
            words.insert(words.end(), {"--text", text});
        }
    }
    fuzzing::Run(words);
    return 0;
}
