// SPDX-License-Identifier: MIT
// The bundled sample font: it regenerates byte for byte from Unifont, and it
// composes Unifont's syllables back well enough.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "hangul/layout.hpp"
#include "hangul/weights.hpp"
#include "support.hpp"

using namespace testsupport;

namespace {

const std::string UnifontHex = UNIFONT_HEX;

using Rows = std::array<std::uint16_t, 16>;

std::vector<Rows> UnifontSyllables()
{
    std::vector<Rows> syllables(hangul::SyllableCount);
    std::ifstream in(UnifontHex);
    std::string line;
    int found = 0;
    while (std::getline(in, line)) {
        const unsigned long code = std::stoul(line.substr(0, line.find(':')), nullptr, 16);
        if (code < hangul::FirstSyllable || code > hangul::LastSyllable) {
            continue;
        }
        Rows& rows = syllables[code - hangul::FirstSyllable];
        for (std::size_t r = 0; r < rows.size(); ++r) {
            rows[r] = static_cast<std::uint16_t>(std::stoul(line.substr(line.find(':') + 1 + 4 * r, 4), nullptr, 16));
        }
        ++found;
    }
    EXPECT_EQ(found, hangul::SyllableCount);
    return syllables;
}

int Bits(std::uint16_t value)
{
    int count = 0;
    for (; value != 0; value &= static_cast<std::uint16_t>(value - 1)) {
        ++count;
    }
    return count;
}

class SampleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::Exists(UnifontHex)) {
            GTEST_SKIP() << UnifontHex << " is not installed (Debian package unifont)";
        }
    }
    ScratchDir dir;
};

TEST_F(SampleTest, RegeneratesByteForByteAndComposesUnifontBack)
{
    const std::string regenerated = dir.Path("unifont16.iyg");
    const auto run
        = RunProgram(testsupport::Hanfont, {"derive", UnifontHex, "-o", regenerated, "--to", "iyagi", "--report"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(regenerated), ReadFile(Sample));

    // The figures, measured on the committed file as the converter reads it.
    const std::string full = dir.Path("unifont16.fnt");
    ASSERT_EQ(RunProgram(testsupport::Glyrelay, {Sample, full}).status, 0);
    const Bytes font = ReadFile(full);
    ASSERT_EQ(font.size(), hangul::FontBytes);
    auto row = [&](int cell, std::size_t r) {
        const std::size_t at = static_cast<std::size_t>(cell) * hangul::CellBytes + 2 * r;
        return static_cast<std::uint16_t>(font[at] << 8 | font[at + 1]);
    };

    const auto unifont = UnifontSyllables();
    const std::vector<bool> common = hangul::KsX1001Syllables();
    long exact = 0;
    long differing = 0;
    long ink = 0;
    long commonExact = 0;
    long commonDiffering = 0;
    long commonInk = 0;
    for (int i = 0; i < hangul::SyllableCount; ++i) {
        const auto cells = hangul::CellsOf(*hangul::Decompose(hangul::FirstSyllable + static_cast<char32_t>(i)));
        bool same = true;
        long wrong = 0;
        long wanted = 0;
        for (std::size_t r = 0; r < 16; ++r) {
            std::uint16_t composed = row(cells.initial, r) | row(cells.vowel, r);
            if (cells.final >= 0) {
                composed |= row(cells.final, r);
            }
            const std::uint16_t source = unifont[static_cast<std::size_t>(i)][r];
            wrong += Bits(static_cast<std::uint16_t>(composed ^ source));
            wanted += Bits(source);
            same = same && composed == source;
        }
        exact += same ? 1 : 0;
        differing += wrong;
        ink += wanted;
        if (common[static_cast<std::size_t>(i)]) {
            commonExact += same ? 1 : 0;
            commonDiffering += wrong;
            commonInk += wanted;
        }
    }
    EXPECT_GE(exact * 100, 70L * hangul::SyllableCount);
    EXPECT_LE(differing * 1000, 65 * ink);

    // Every syllable is there, so no cell is borrowed; and no cell carries
    // another jamo's pixels.
    long cellInk = 0;
    for (int c = 0; c < hangul::CellCount; ++c) {
        for (std::size_t r = 0; r < 16; ++r) {
            cellInk += Bits(row(c, r));
        }
    }
    // KS X 1001 syllables weigh 3, the others 1.
    const long weightedWrong = differing + 2 * commonDiffering;
    const long weightedInk = ink + 2 * commonInk;
    char expected[800];
    std::snprintf(expected, sizeof expected,
        "cell size: 16x16\nsyllables present: 11172 of 11172\nexact: %ld (%.1f%%)\n"
        "ink pixels wrong: %ld of %ld (%.2f%%)\nKS X 1001 syllables present: 2350 of 2350\n"
        "KS X 1001 exact: %ld (%.1f%%)\nKS X 1001 ink pixels wrong: %ld of %ld (%.2f%%)\n"
        "weighted ink pixels wrong: %ld of %ld (%.2f%%)\ncells filled from another set: 0\n"
        "foreign pixels: 0 of %ld cell ink pixels (0.00%%)\n",
        exact, 100.0 * static_cast<double>(exact) / hangul::SyllableCount, differing, ink,
        100.0 * static_cast<double>(differing) / static_cast<double>(ink), commonExact,
        100.0 * static_cast<double>(commonExact) / 2350, commonDiffering, commonInk,
        100.0 * static_cast<double>(commonDiffering) / static_cast<double>(commonInk), weightedWrong, weightedInk,
        100.0 * static_cast<double>(weightedWrong) / static_cast<double>(weightedInk), cellInk);
    EXPECT_EQ(run.out, expected);
}

TEST_F(SampleTest, AsciiCompanionIsUnifontsLinesForSpaceToTilde)
{
    std::ifstream in(UnifontHex);
    std::string wanted;
    for (std::string line; std::getline(in, line);) {
        const unsigned long code = std::stoul(line.substr(0, line.find(':')), nullptr, 16);
        if (code >= 0x20 && code <= 0x7E) {
            wanted += line + "\n";
        }
    }
    const Bytes companion = ReadFile(testsupport::SampleAscii);
    EXPECT_EQ(std::count(wanted.begin(), wanted.end(), '\n'), 95);
    EXPECT_EQ(std::string(companion.begin(), companion.end()), wanted);
}

TEST(SampleFile, IsACompleteIyagiFontWithBlankFillAndPaddingCells)
{
    const Bytes sample = ReadFile(Sample);
    ASSERT_EQ(sample.size(), hangul::IyagiFullBytes);
    EXPECT_EQ(std::string(sample.begin(), sample.begin() + 32), hangul::IyagiHeader);
    EXPECT_EQ(Bytes(sample.begin() + 32, sample.begin() + 224), Bytes(192, 0));
    std::vector<bool> used(sample.size(), false);
    for (int c = 0; c < hangul::CellCount; ++c) {
        for (std::size_t i = 0; i < hangul::CellBytes; ++i) {
            used[hangul::IyagiOffsetOfCell(c) + i] = true;
        }
    }
    for (const auto& group : hangul::Groups) {
        for (int set = 0; set < group.sets; ++set) {
            const std::size_t blank = hangul::IyagiOffsetOfCell(hangul::FirstCellOfSet(group, set));
            EXPECT_EQ(Bytes(sample.begin() + static_cast<long>(blank),
                          sample.begin() + static_cast<long>(blank + hangul::CellBytes)),
                Bytes(hangul::CellBytes, 0));
        }
    }
    for (std::size_t at = 224; at < sample.size(); ++at) {
        if (!used[at]) {
            ASSERT_EQ(sample[at], 0) << "padding byte " << at;
        }
    }
}

} // namespace
