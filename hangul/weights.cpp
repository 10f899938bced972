// SPDX-License-Identifier: MIT
#include "hangul/weights.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "hangul/bitmapfont.hpp"
#include "hangul/font.hpp"
#include "hangul/layout.hpp"
#include "hangul/utf8.hpp"

namespace hangul {

namespace {

// KS X 1001 holds its syllables in rows 0x30-0x48, 94 columns each.
constexpr int FirstSyllableRow = 0x30;
constexpr int LastSyllableRow = 0x48;
constexpr int FirstColumn = 0x21;
constexpr int LastColumn = 0x7E;
constexpr std::size_t LongestWeightLine = 256;

} // namespace

std::vector<bool> KsX1001Syllables()
{
    std::vector<bool> common(SyllableCount, false);
    Charset charset("KSC5601.1987", "0", "KS X 1001");
    for (int row = FirstSyllableRow; row <= LastSyllableRow; ++row) {
        for (int column = FirstColumn; column <= LastColumn; ++column) {
            char32_t codePoint = 0;
            if (charset.Map(row << 8 | column, codePoint) && codePoint >= FirstSyllable
                && codePoint <= LastSyllable) {
                common[codePoint - FirstSyllable] = true;
            }
        }
    }
    return common;
}

SyllableWeights DefaultWeights()
{
    const std::vector<bool> common = KsX1001Syllables();
    SyllableWeights weights(SyllableCount, 1);
    for (int i = 0; i < SyllableCount; ++i) {
        weights[static_cast<std::size_t>(i)] = common[static_cast<std::size_t>(i)] ? CommonWeight : 1;
    }
    return weights;
}

SyllableWeights ReadWeights(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Failure(std::strerror(errno), path);
    }
    SyllableWeights weights(SyllableCount, 1);
    std::vector<bool> seen(SyllableCount, false);
    std::string line;
    for (long number = 1; std::getline(in, line); ++number) {
        const auto fail = [&](const std::string& what) {
            throw Failure("line " + std::to_string(number) + ": " + what, path);
        };
        if (line.size() > LongestWeightLine) {
            fail("longer than " + std::to_string(LongestWeightLine) + " bytes");
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        const std::size_t gap = line.find_first_of(" \t", start);
        const std::size_t digits = gap == std::string::npos ? gap : line.find_first_not_of(" \t", gap);
        std::u32string syllable;
        try {
            syllable = DecodeUtf8(line.substr(start, gap - start));
        } catch (const Failure&) {
            fail("not UTF-8");
        }
        if (syllable.size() != 1 || syllable[0] < FirstSyllable || syllable[0] > LastSyllable || digits == std::string::npos) {
            fail("not a syllable and its weight (like '가 120')");
        }
        const std::size_t end = line.find_last_not_of(" \t") + 1;
        unsigned long long weight = 0;
        const auto [stop, error] = std::from_chars(line.data() + digits, line.data() + end, weight);
        if (error != std::errc() || stop != line.data() + end || weight > MaxWeight) {
            fail("the weight is a whole number from 0 to " + std::to_string(MaxWeight));
        }
        const std::size_t index = syllable[0] - FirstSyllable;
        if (seen[index]) {
            fail("a second weight for " + std::string(line, start, gap - start));
        }
        seen[index] = true;
        weights[index] = static_cast<std::uint32_t>(weight);
    }
    if (in.bad()) {
        throw Failure(std::string("cannot read the weights (") + std::strerror(errno) + ")", path);
    }
    return weights;
}

} // namespace hangul
