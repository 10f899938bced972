// SPDX-License-Identifier: MIT
// The composing rules, checked against the layout's own tables written out
// here by vowel name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "hangul/layout.hpp"

namespace {

// The vowels in font order 1-21, three UTF-8 bytes each.
const std::string VowelOrder = "ㅏㅐㅑㅒㅓㅔㅕㅖㅗㅘㅙㅚㅛㅜㅝㅞㅟㅠㅡㅢㅣ";

// The initial consonants in font order 1-19.
const std::string InitialOrder = "ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ";

// Font indices of the jamo named, in an order of three-byte names.
std::vector<int> Named(const std::string& order, const std::string& names)
{
    std::vector<int> indices;
    for (std::size_t i = 0; i < names.size(); i += 3) {
        indices.push_back(static_cast<int>(order.find(names.substr(i, 3)) / 3 + 1));
    }
    return indices;
}

// Checks that rule gives each set of the table for exactly its vowels.
template <typename Rule> void ExpectSets(const std::map<int, std::string>& table, Rule rule)
{
    int covered = 0;
    for (const auto& [set, names] : table) {
        for (int vowel : Named(VowelOrder, names)) {
            EXPECT_EQ(rule(vowel), set) << "vowel " << vowel;
            ++covered;
        }
    }
    EXPECT_EQ(covered, hangul::Vowels);
}

TEST(LayoutTest, InitialAndFinalSetsByVowel)
{
    ExpectSets({{0, "ㅏㅐㅑㅒㅓㅔㅕㅖㅣ"}, {1, "ㅗㅛㅡ"}, {2, "ㅜㅠ"}, {3, "ㅘㅙㅚㅢ"}, {4, "ㅝㅞㅟ"}},
        [](int v) { return hangul::InitialSet(v, false); });
    ExpectSets({{5, "ㅏㅐㅑㅒㅓㅔㅕㅖㅣ"}, {6, "ㅗㅛㅜㅠㅡ"}, {7, "ㅘㅙㅚㅢㅝㅞㅟ"}},
        [](int v) { return hangul::InitialSet(v, true); });
    ExpectSets({{0, "ㅏㅑㅘ"}, {1, "ㅓㅕㅚㅝㅟㅢㅣ"}, {2, "ㅐㅒㅔㅖㅙㅞ"}, {3, "ㅗㅛㅜㅠㅡ"}},
        [](int v) { return hangul::FinalSet(v); });
}

TEST(LayoutTest, VowelSetByInitial)
{
    const std::string others = "ㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅌㅍㅎ";
    struct Case {
        bool hasFinal;
        int set;
        std::string initials;
    };
    const std::vector<Case> cases = {{false, 0, "ㄱㅋ"}, {false, 1, others}, {true, 2, "ㄱㅋ"}, {true, 3, others}};
    int covered = 0;
    for (const auto& c : cases) {
        for (int initial : Named(InitialOrder, c.initials)) {
            EXPECT_EQ(hangul::VowelSet(initial, c.hasFinal), c.set) << "initial " << initial;
            ++covered;
        }
    }
    EXPECT_EQ(covered, 2 * hangul::Initials);
}

TEST(LayoutTest, FirstCellsOfTheSixteenSets)
{
    const std::vector<int> expected = {0, 20, 40, 60, 80, 100, 120, 140, 160, 182, 204, 226, 248, 276, 304, 332};
    std::vector<int> first;
    for (const auto& group : hangul::Groups) {
        for (int set = 0; set < group.sets; ++set) {
            first.push_back(hangul::FirstCellOfSet(group, set));
        }
    }
    EXPECT_EQ(first, expected);
}

TEST(LayoutTest, SyllablesDecomposeIntoTheirCells)
{
    struct Case {
        char32_t codePoint;
        hangul::Jamo jamo;
        hangul::SyllableCells cells;
    };
    const std::vector<Case> cases = {
        {U'가', {1, 1, 0}, {1, 161, -1}},
        {U'각', {1, 1, 1}, {101, 205, 249}},
        {U'한', {19, 1, 4}, {119, 227, 252}},
        {U'글', {1, 19, 8}, {121, 223, 340}},
        {U'놔', {3, 10, 0}, {63, 192, -1}},
        {U'쿼', {16, 15, 0}, {96, 175, -1}},
        {U'힣', {19, 21, 27}, {119, 247, 303}},
        {U'뭬', {7, 16, 0}, {87, 198, -1}},
    };
    for (const auto& c : cases) {
        const auto jamo = hangul::Decompose(c.codePoint);
        ASSERT_TRUE(jamo.has_value());
        EXPECT_EQ(jamo->initial, c.jamo.initial);
        EXPECT_EQ(jamo->vowel, c.jamo.vowel);
        EXPECT_EQ(jamo->final, c.jamo.final);
        const auto cells = hangul::CellsOf(*jamo);
        EXPECT_EQ(cells.initial, c.cells.initial) << std::hex << c.codePoint;
        EXPECT_EQ(cells.vowel, c.cells.vowel) << std::hex << c.codePoint;
        EXPECT_EQ(cells.final, c.cells.final) << std::hex << c.codePoint;
    }
    EXPECT_FALSE(hangul::Decompose(0xABFF).has_value());
    EXPECT_FALSE(hangul::Decompose(0xD7A4).has_value());
    EXPECT_FALSE(hangul::Decompose(U'ㄱ').has_value());
}

TEST(LayoutTest, IyagiOffsets)
{
    const std::vector<std::pair<int, std::size_t>> cases
        = {{0, 224}, {1, 256}, {21, 992}, {160, 6112}, {161, 6144}, {249, 9088}, {359, 12896}};
    for (const auto& [cell, offset] : cases) {
        EXPECT_EQ(hangul::IyagiOffsetOfCell(cell), offset) << cell;
    }
}

} // namespace
