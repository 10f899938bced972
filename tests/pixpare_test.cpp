// SPDX-License-Identifier: MIT
// End-to-end tests of pixpare: the built program is run on fonts made here,
// and its output file and standard output are compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "support.hpp"

using namespace testsupport;

namespace {

constexpr int Cells = 360;
constexpr int CellBytes = 32;
constexpr int FontBytes = Cells * CellBytes;

const std::string Usage = "\nwarning - only 16*16 bitmap font \n"
                          "\nUse : pixpare [FONT FILE] [SAVE FILE NAME] [WIDTH] [HEIGHT]\n"
                          "ex> pixpare han.fnt han10x12.fnt 10 12\n"
                          "    pixpare han.fnt han8x12.fnt 8 14\n";

std::string Success(const std::string& save) { return "WORKING......\n\nsuccess create " + save + " file.\n"; }

// The kept source rows (or columns) for each target size 0 ... 16, as the
// reduction is documented to keep them.
const std::vector<std::vector<int>> KeptTable = {
    {},
    {15},
    {7, 15},
    {5, 10, 15},
    {3, 7, 11, 15},
    {3, 6, 9, 12, 15},
    {2, 5, 7, 10, 13, 15},
    {2, 4, 6, 9, 11, 13, 15},
    {1, 3, 5, 7, 9, 11, 13, 15},
    {1, 3, 5, 7, 8, 10, 12, 14, 15},
    {1, 3, 4, 6, 7, 9, 11, 12, 14, 15},
    {1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 15},
    {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15},
    {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 15},
    {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15},
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
};

bool Ink(const Bytes& font, int cell, int row, int column)
{
    const int byte = font[static_cast<std::size_t>(cell * CellBytes + row * 2 + column / 8)];
    return (byte & (0x80 >> (column % 8))) != 0;
}

// What the reduced file must hold: kept pixels packed to the top left, one
// or two bytes a row.
Bytes Reference(const Bytes& font, int width, int height)
{
    const int rowBytes = width > 8 ? 2 : 1;
    const auto& rows = KeptTable[static_cast<std::size_t>(height)];
    const auto& columns = KeptTable[static_cast<std::size_t>(width)];
    Bytes out;
    for (int cell = 0; cell < Cells; ++cell) {
        for (int row : rows) {
            std::array<std::uint8_t, 2> packed {};
            for (std::size_t tx = 0; tx < columns.size(); ++tx) {
                if (Ink(font, cell, row, columns[tx])) {
                    packed[tx / 8] |= static_cast<std::uint8_t>(0x80 >> (tx % 8));
                }
            }
            out.insert(out.end(), packed.begin(), packed.begin() + rowBytes);
        }
    }
    return out;
}

Bytes RandomFont(std::uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes font(FontBytes);
    for (auto& byte : font) {
        byte = static_cast<std::uint8_t>(random() & 0xFF);
    }
    return font;
}

void SetRows(Bytes& font, int cell, const std::vector<std::uint16_t>& rows)
{
    for (std::size_t r = 0; r < rows.size(); ++r) {
        font[static_cast<std::size_t>(cell * CellBytes) + 2 * r] = static_cast<std::uint8_t>(rows[r] >> 8);
        font[static_cast<std::size_t>(cell * CellBytes) + 2 * r + 1] = static_cast<std::uint8_t>(rows[r] & 0xFF);
    }
}

Bytes CellOf(const Bytes& reduced, int cell, int len)
{
    const auto start = reduced.begin() + cell * len;
    return Bytes(start, start + len);
}

class PixpareTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string font = dir.Path("han.fnt");
    std::string save = dir.Path("out.fnt");
};

// Cell k has ink in column k only, cell 16 + k in row k only, so every kept
// or dropped row and column shows on its own.
TEST_F(PixpareTest, KeepsTheSpreadRowsAndColumnsForEverySize)
{
    Bytes lines(FontBytes, 0);
    for (int k = 0; k < 16; ++k) {
        SetRows(lines, k, std::vector<std::uint16_t>(16, static_cast<std::uint16_t>(0x8000 >> k)));
        std::vector<std::uint16_t> row(16, 0);
        row[static_cast<std::size_t>(k)] = 0xFFFF;
        SetRows(lines, 16 + k, row);
    }
    WriteFile(font, lines);
    for (int n = 0; n <= 16; ++n) {
        const auto size = std::to_string(n);
        const auto outcome = RunProgram(Pixpare, {font, save, size, size});
        ASSERT_EQ(outcome.status, 0) << "size " << n;
        const Bytes reduced = ReadFile(save);
        EXPECT_EQ(reduced, Reference(lines, n, n)) << "size " << n;
        const int len = n * (n > 8 ? 2 : 1);
        for (int k = 0; k < 16; ++k) {
            const auto& keptIndices = KeptTable[static_cast<std::size_t>(n)];
            const bool kept = std::find(keptIndices.begin(), keptIndices.end(), k) != keptIndices.end();
            const Bytes zero(static_cast<std::size_t>(len), 0);
            EXPECT_EQ(CellOf(reduced, k, len) != zero, kept) << "size " << n << " column " << k;
            EXPECT_EQ(CellOf(reduced, 16 + k, len) != zero, kept) << "size " << n << " row " << k;
        }
    }
}

TEST_F(PixpareTest, WorkedExampleAndAllInkCell)
{
    Bytes data(FontBytes, 0);
    SetRows(data, 7,
        {0xFFFF, 0xFFFF, 0x1800, 0x1800, 0x1FFC, 0x1808, 0x1810, 0x1820, 0x1840, 0x1880, 0x1900, 0x1A00, 0x1C00, 0x1800,
            0x1800, 0x1800});
    SetRows(data, 300, std::vector<std::uint16_t>(16, 0xFFFF));
    WriteFile(font, data);

    struct Case {
        int width;
        int height;
        Bytes example;
        Bytes allInk;
    };
    const std::vector<Case> cases = {
        {10, 12,
            {0xFF, 0xC0, 0x60, 0x00, 0x60, 0x00, 0x61, 0x00, 0x62, 0x00, 0x60, 0x00, 0x60, 0x00, 0x68, 0x00, 0x70, 0x00,
                0x60, 0x00, 0x60, 0x00, 0x60, 0x00},
            {0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0,
                0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0}},
        {8, 14, {0xFF, 0x40, 0x40, 0x7E, 0x40, 0x44, 0x40, 0x40, 0x50, 0x40, 0x60, 0x40, 0x40, 0x40}, Bytes(14, 0xFF)},
        {12, 12,
            {0xFF, 0xF0, 0x20, 0x00, 0x20, 0x00, 0x20, 0x00, 0x20, 0x80, 0x21, 0x00, 0x20, 0x00, 0x24, 0x00, 0x28, 0x00,
                0x20, 0x00, 0x20, 0x00, 0x20, 0x00},
            {0xFF, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0,
                0xFF, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0}},
        {1, 1, {0x00}, {0x80}},
    };
    for (const auto& c : cases) {
        const auto outcome = RunProgram(Pixpare, {font, save, std::to_string(c.width), std::to_string(c.height)});
        ASSERT_EQ(outcome.status, 0);
        const Bytes reduced = ReadFile(save);
        const int len = static_cast<int>(c.example.size());
        ASSERT_EQ(reduced.size(), static_cast<std::size_t>(Cells * len));
        EXPECT_EQ(CellOf(reduced, 7, len), c.example) << c.width << "x" << c.height;
        EXPECT_EQ(CellOf(reduced, 300, len), c.allInk) << c.width << "x" << c.height;
    }
}

TEST_F(PixpareTest, ReducesAWholeFontToEachSize)
{
    const Bytes data = RandomFont(2026);
    WriteFile(font, data);
    struct Case {
        int width;
        int height;
        std::size_t length;
    };
    const std::vector<Case> cases = {{16, 16, 11520}, {10, 12, 8640}, {8, 14, 5040}, {9, 9, 6480}, {12, 12, 8640},
        {1, 1, 360}, {0, 4, 1440}, {16, 0, 0}};
    for (const auto& c : cases) {
        const auto outcome = RunProgram(Pixpare, {font, save, std::to_string(c.width), std::to_string(c.height)});
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(outcome.status, 0) << label;
        EXPECT_EQ(outcome.out, ConsoleText(Success(save))) << label;
        EXPECT_EQ(outcome.err, "") << label;
        const Bytes reduced = ReadFile(save);
        EXPECT_EQ(reduced.size(), c.length) << label;
        EXPECT_EQ(reduced, Reference(data, c.width, c.height)) << label;
        if (c.width == 16 && c.height == 16) {
            EXPECT_EQ(reduced, data);
        }
    }
}

// WIDTH and HEIGHT read like atoi; negative sizes keep nothing.
TEST_F(PixpareTest, SizeArgumentsReadLikeAtoi)
{
    const Bytes data = RandomFont(7);
    WriteFile(font, data);
    struct Case {
        std::string width;
        std::string height;
        int effectiveWidth;
        int effectiveHeight;
    };
    const std::vector<Case> cases = {
        {"  +10", "012", 10, 12},
        {"\t\n9px", "9", 9, 9},
        {"px", "4", 0, 4},
        {"-3", "4", 0, 4},
        {"-40000", "4", 0, 4},
        {"8", "-5", 8, 0},
        {"16", "+", 16, 0},
        {"016", " 16", 16, 16},
    };
    for (const auto& c : cases) {
        const auto outcome = RunProgram(Pixpare, {font, save, c.width, c.height});
        EXPECT_EQ(outcome.status, 0) << c.width << "," << c.height;
        EXPECT_EQ(outcome.out, ConsoleText(Success(save))) << c.width << "," << c.height;
        EXPECT_EQ(ReadFile(save), Reference(data, c.effectiveWidth, c.effectiveHeight)) << c.width << "," << c.height;
    }
}

TEST_F(PixpareTest, RefusesSizesAboveSixteenWhateverTheirLength)
{
    WriteFile(font, RandomFont(1));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"17", "4"},
        {"4", "17"},
        {"65552", "16"},
        {"16", "65552"},
        {"99999999999999999999", "8"},
        {"32768", "1"},
    };
    for (const auto& [width, height] : cases) {
        const auto outcome = RunProgram(Pixpare, {font, save, width, height});
        EXPECT_EQ(outcome.status, 1) << width << "," << height;
        EXPECT_EQ(outcome.out, ConsoleText("ERROR: over value \n")) << width << "," << height;
        EXPECT_FALSE(Exists(save)) << width << "," << height;
    }
}

TEST_F(PixpareTest, UsageForFewerThanFourArguments)
{
    WriteFile(font, RandomFont(1));
    const std::vector<std::vector<std::string>> cases = {{}, {font}, {font, save}, {font, save, "10"}};
    for (const auto& args : cases) {
        const auto outcome = RunProgram(Pixpare, args);
        EXPECT_EQ(outcome.status, 1) << args.size() << " arguments";
        EXPECT_EQ(outcome.out, ConsoleText(Usage)) << args.size() << " arguments";
        EXPECT_FALSE(Exists(save));
    }
}

TEST_F(PixpareTest, FifthArgumentIsIgnored)
{
    const Bytes data = RandomFont(5);
    WriteFile(font, data);
    const auto outcome = RunProgram(Pixpare, {font, save, "10", "12", "extra"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, ConsoleText(Success(save)));
    EXPECT_EQ(ReadFile(save), Reference(data, 10, 12));
}

TEST_F(PixpareTest, MissingFontIsReportedBeforeTheSizes)
{
    const auto outcome = RunProgram(Pixpare, {font, save, "20", "20"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, ConsoleText("ERROR: [" + font + "] file not found\n"));
    EXPECT_FALSE(Exists(save));
}

TEST_F(PixpareTest, ShortFontReadsAsBackground)
{
    Bytes data = RandomFont(9);
    data.resize(FontBytes / 2);
    WriteFile(font, data);
    const auto outcome = RunProgram(Pixpare, {font, save, "10", "12"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, ConsoleText(Success(save)));

    Bytes padded = data;
    padded.resize(FontBytes, 0);
    const Bytes reduced = ReadFile(save);
    EXPECT_EQ(reduced, Reference(padded, 10, 12));
    EXPECT_EQ(Bytes(reduced.begin() + 180 * 24, reduced.end()), Bytes(180 * 24, 0));
}

TEST_F(PixpareTest, SaveFileMayNameTheFontFile)
{
    const Bytes data = RandomFont(11);
    WriteFile(font, data);
    const auto outcome = RunProgram(Pixpare, {font, font, "8", "14"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, ConsoleText(Success(font)));
    EXPECT_EQ(ReadFile(font), Reference(data, 8, 14));
}

// Failing writes are in the output fault table.
TEST_F(PixpareTest, UncreatableSaveFileIsReported)
{
    WriteFile(font, RandomFont(3));
    const std::string unreachable = dir.Path("no-such-folder/out.fnt");
    const auto outcome = RunProgram(Pixpare, {font, unreachable, "10", "12"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, ConsoleText("WORKING......\nERROR: [" + unreachable + "] write fail \n"));
    EXPECT_FALSE(Exists(unreachable));
}

TEST_F(PixpareTest, UnreadableFontIsNotABlankFont)
{
    if (testsupport::OnWindows) {
        GTEST_SKIP() << "Windows cannot open a folder as a file, so there is no failing read to report";
    }
    const auto outcome = RunProgram(Pixpare, {dir.Path(""), save, "10", "12"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, ConsoleText("ERROR: [" + dir.Path("") + "] read fail \n"));
    EXPECT_FALSE(Exists(save));
}

} // namespace
