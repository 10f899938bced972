// SPDX-License-Identifier: MIT
// How much each syllable counts in the derivation: the 2,350 of KS X 1001,
// the syllables of most Korean text, above the rest, or a user's list.
#ifndef HANGUL_WEIGHTS_HPP
#define HANGUL_WEIGHTS_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace hangul {

// By syllable index (U+AC00 + i), SyllableCount of them.
using SyllableWeights = std::vector<std::uint32_t>;

constexpr int KsX1001SyllableCount = 2350;
constexpr std::uint32_t CommonWeight = 3; // a KS X 1001 syllable, by default
constexpr std::uint32_t MaxWeight = 1000000000; // fits a 64-bit sum over every pixel

// Whether each syllable is one of the 2,350 of KS X 1001 (by iconv's
// EUC-KR, or code page 949 on Windows).
std::vector<bool> KsX1001Syllables();

// CommonWeight for the KS X 1001 syllables, 1 for the others.
SyllableWeights DefaultWeights();

// A list of lines "SYLLABLE WEIGHT" (UTF-8, a whole number from 0 to
// MaxWeight; blank lines and lines from '#' are skipped); syllables it
// does not list weigh 1. Throws Failure naming the line.
SyllableWeights ReadWeights(const std::string& path);

} // namespace hangul

#endif
