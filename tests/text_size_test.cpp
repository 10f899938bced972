// SPDX-License-Identifier: MIT
// The UTF-8 decoder and the number and cell-size parsers, case by case.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hangul/font.hpp"
#include "hangul/utf8.hpp"

namespace {

TEST(Utf8Test, DecodesEveryLengthUpToItsBounds)
{
    const std::vector<std::pair<std::string, std::u32string>> cases = {
        {"", U""},
        {std::string(1, '\0'), std::u32string(1, U'\0')},
        {"A\x7F", U"A\x7F"},
        {"\xC2\x80", U"\x80"},
        {"\xDF\xBF", U"\x7FF"},
        {"\xE0\xA0\x80", U"\x800"},
        {"\xED\x9F\xBF", U"\xD7FF"},
        {"\xEE\x80\x80", U"\xE000"},
        {"\xEF\xBF\xBF", U"\xFFFF"},
        {"\xF0\x90\x80\x80", U"\x10000"},
        {"\xF4\x8F\xBF\xBF", U"\x10FFFF"},
        {"\xEA\xB0\x80"
         "A\n\xED\x9E\xA3",
            U"\xAC00"
            "A\n\xD7A3"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(hangul::DecodeUtf8(text), expected) << testing::PrintToString(text);
    }
}

TEST(Utf8Test, RefusesWhatIsNotUtf8)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"overlong NUL", "\xC0\x80"},
        {"overlong 2-byte", "\xC1\xBF"},
        {"overlong 3-byte", "\xE0\x80\x80"},
        {"overlong U+07FF", "\xE0\x9F\xBF"},
        {"overlong 4-byte", "\xF0\x80\x80\x80"},
        {"overlong U+FFFF", "\xF0\x8F\xBF\xBF"},
        {"first surrogate", "\xED\xA0\x80"},
        {"last surrogate", "\xED\xBF\xBF"},
        {"U+110000", "\xF4\x90\x80\x80"},
        {"largest 4-byte form", "\xF7\xBF\xBF\xBF"},
        {"5-byte form", "\xF8\x88\x80\x80\x80"},
        {"byte FE", "\xFE"},
        {"byte FF", "\xFF"},
        {"2-byte cut", "\xC2"},
        {"3-byte cut", "\xE0\xA0"},
        {"4-byte cut", "\xF0\x90\x80"},
        {"syllable cut at the end", "A\xEA\xB0"},
        {"stray continuation", "\x80"},
        {"stray continuation inside",
            "A\xBF"
            "B"},
        {"ASCII as continuation",
            "\xC2"
            "A"},
        {"lead byte as continuation", "\xE0\xA0\xC0"},
    };
    for (const auto& [label, text] : cases) {
        try {
            hangul::DecodeUtf8(text);
            ADD_FAILURE() << label << " was decoded";
        } catch (const hangul::Failure& failure) {
            EXPECT_STREQ(failure.what(), "text is not valid UTF-8") << label;
            EXPECT_EQ(failure.File(), "") << label;
        }
    }
}

TEST(SizeTest, CellSizesFromOneToSixteen)
{
    struct Case {
        std::string text;
        std::optional<std::pair<int, int>> size;
    };
    const std::vector<Case> cases = {
        {"1x1", {{1, 1}}},
        {"16x16", {{16, 16}}},
        {"10x12", {{10, 12}}},
        {"8x14", {{8, 14}}},
        {"01x09", {{1, 9}}},
        {"", std::nullopt},
        {"x", std::nullopt},
        {"16", std::nullopt},
        {"0x4", std::nullopt},
        {"4x0", std::nullopt},
        {"17x4", std::nullopt},
        {"4x17", std::nullopt},
        {"x4", std::nullopt},
        {"4x", std::nullopt},
        {"+4x4", std::nullopt},
        {"-4x4", std::nullopt},
        {" 4x4", std::nullopt},
        {"4x4 ", std::nullopt},
        {"4 x4", std::nullopt},
        {"4X4", std::nullopt},
        {"4x4x4", std::nullopt},
        {"016x4", std::nullopt},
        {"1.5x4", std::nullopt},
        {"99999999999999999999x1", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto size = hangul::ParseCellSize(c.text);
        ASSERT_EQ(size.has_value(), c.size.has_value()) << "'" << c.text << "'";
        if (size) {
            EXPECT_EQ(size->width, c.size->first) << c.text;
            EXPECT_EQ(size->height, c.size->second) << c.text;
        }
    }
}

TEST(SizeTest, NumbersWithinTheirBoundsAndDigitsOnly)
{
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"1", 1},
        {"64", 64},
        {"07", 7},
        {"0", std::nullopt},
        {"65", std::nullopt},
        {"064", std::nullopt},
        {"", std::nullopt},
        {"4a", std::nullopt},
        {"-1", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(hangul::ParseNumber(text, 1, 64), expected) << "'" << text << "'";
    }
}

} // namespace
