// SPDX-License-Identifier: MIT
// End-to-end tests of glyrelay on IYAGI fonts built here, every source cell
// filled with bytes of its own so that a wrong offset shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support.hpp"

using namespace testsupport;

namespace {

constexpr std::size_t CellBytes = 32;
constexpr std::size_t FirstSet = 224;
const std::string Header = "KSR (c) Kheun Sa Ram font header";

const std::string Usage = "\nIYAGI FONT Convert to 16*16 font\n"
                          "use : glyrelay [source font filename] [dest font filename]\n";

// The bytes of source cell s (counted from offset 224, padding cells too).
Bytes SourceCell(std::size_t s)
{
    Bytes cell(CellBytes);
    for (std::size_t i = 0; i < CellBytes; ++i) {
        cell[i] = static_cast<std::uint8_t>((s * 37 + i * 11 + 1) & 0xFF);
    }
    cell[0] = static_cast<std::uint8_t>(s & 0xFF);
    cell[1] = static_cast<std::uint8_t>(s >> 8 | 0xA0);
    return cell;
}

// A complete IYAGI font: 8 sets of 23 cells, 4 of 23, 4 of 31, length bytes.
Bytes Iyagi(std::size_t length, const std::string& header = Header)
{
    Bytes file(header.begin(), header.end());
    file.resize(FirstSet, 0x55);
    for (std::size_t s = 0; s < 8 * 23 + 4 * 23 + 4 * 31; ++s) {
        const Bytes cell = SourceCell(s);
        file.insert(file.end(), cell.begin(), cell.end());
    }
    file.resize(length, 0x77);
    return file;
}

// Which source cell becomes output cell c, and whether c opens a glyph set.
struct Origin {
    std::size_t source;
    bool opensSet;
};

Origin OriginOf(std::size_t c)
{
    if (c < 160) {
        return {c / 20 * 23 + c % 20, c % 20 == 0};
    }
    if (c < 248) {
        const std::size_t v = c - 160;
        return {8 * 23 + v / 22 * 23 + v % 22, v % 22 == 0};
    }
    const std::size_t f = c - 248;
    return {12 * 23 + f / 28 * 31 + f % 28, f % 28 == 0};
}

Bytes Expected(const Bytes& source)
{
    Bytes out;
    for (std::size_t c = 0; c < 360; ++c) {
        const Origin origin = OriginOf(c);
        const std::size_t offset = FirstSet + origin.source * CellBytes;
        for (std::size_t i = 0; i < CellBytes; ++i) {
            const std::size_t at = offset + i;
            out.push_back(origin.opensSet || at >= source.size() ? 0 : source[at]);
        }
    }
    return out;
}

std::string Success(const std::string& source, const std::string& dest)
{
    return "\nWorking: [" + source + "] font file load.....\n\nSuccess: [" + dest + "] make file \n";
}

Bytes OutputCell(const Bytes& font, std::size_t c)
{
    return Bytes(
        font.begin() + static_cast<long>(c * CellBytes), font.begin() + static_cast<long>((c + 1) * CellBytes));
}

class GlyrelayTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string source = dir.Path("han.iyg");
    std::string dest = dir.Path("han.fnt");
};

TEST_F(GlyrelayTest, ConvertsCompleteAndLongerSources)
{
    for (std::size_t length : {std::size_t {12928}, std::size_t {13024}, std::size_t {14000}}) {
        const Bytes iyagi = Iyagi(length);
        WriteFile(source, iyagi);
        const auto outcome = RunProgram(Glyrelay, {source, dest});
        EXPECT_EQ(outcome.status, 0) << length;
        EXPECT_EQ(outcome.out, ConsoleText(Success(source, dest))) << length;
        const Bytes font = ReadFile(dest);
        ASSERT_EQ(font.size(), 11520U) << length;
        EXPECT_EQ(font, Expected(iyagi)) << length;

        // Where the documented cells come from, and the blank set openers.
        const std::vector<std::pair<std::size_t, std::size_t>> offsets
            = {{1, 256}, {21, 992}, {161, 6144}, {249, 9088}, {359, 12896}};
        for (const auto& [cell, offset] : offsets) {
            EXPECT_EQ(OutputCell(font, cell),
                Bytes(iyagi.begin() + static_cast<long>(offset), iyagi.begin() + static_cast<long>(offset + CellBytes)))
                << "cell " << cell;
        }
        for (std::size_t cell : {0, 20, 40, 60, 80, 100, 120, 140, 160, 182, 204, 226, 248, 276, 304, 332}) {
            EXPECT_EQ(OutputCell(font, cell), Bytes(CellBytes, 0)) << "cell " << cell;
        }
    }
}

TEST_F(GlyrelayTest, ShortSourceGivesZerosForWhatIsMissing)
{
    const Bytes iyagi = Iyagi(7000);
    WriteFile(source, iyagi);
    const auto outcome = RunProgram(Glyrelay, {source, dest});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, ConsoleText(Success(source, dest)));
    const Bytes font = ReadFile(dest);
    EXPECT_EQ(font, Expected(iyagi));
    EXPECT_EQ(OutputCell(font, 359), Bytes(CellBytes, 0));
    EXPECT_NE(OutputCell(font, 1), Bytes(CellBytes, 0));
}

TEST_F(GlyrelayTest, RefusedSourcesLeaveDestAsItWas)
{
    std::string lower = Header;
    for (auto& ch : lower) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    const Bytes previous = {'k', 'e', 'e', 'p'};
    struct Case {
        std::string label;
        Bytes content; // empty: the source does not exist
        std::string message;
    };
    const std::vector<Case> cases = {
        {"lower-case header", Iyagi(12928, lower), "\nError : [" + source + "] file not IYAGI FONT \n"},
        {"shorter than a header", Bytes(Header.begin(), Header.begin() + 20),
            "\nError : [" + source + "] file not IYAGI FONT \n"},
        {"missing source", {}, "\nError : [" + source + "] file not found \n"},
    };
    for (const auto& c : cases) {
        for (bool destExisted : {false, true}) {
            std::filesystem::remove(source);
            std::filesystem::remove(dest);
            if (!c.content.empty()) {
                WriteFile(source, c.content);
            }
            if (destExisted) {
                WriteFile(dest, previous);
            }
            const auto outcome = RunProgram(Glyrelay, {source, dest});
            EXPECT_EQ(outcome.status, 1) << c.label;
            EXPECT_EQ(outcome.out, ConsoleText(c.message)) << c.label;
            EXPECT_EQ(Exists(dest), destExisted) << c.label;
            if (destExisted) {
                EXPECT_EQ(ReadFile(dest), previous) << c.label;
            }
        }
    }
}

// Padding is skipped by reading, so a source that cannot seek converts as
// the file does, short or not.
TEST_F(GlyrelayTest, SourceFromAPipeConvertsAsFromTheFile)
{
    if (testsupport::OnWindows) {
        GTEST_SKIP() << "needs /bin/sh and /dev/stdin, which Windows does not have";
    }
    for (std::size_t length : {std::size_t {13024}, std::size_t {12928}, std::size_t {7000}}) {
        const Bytes iyagi = Iyagi(length);
        WriteFile(source, iyagi);
        const auto outcome
            = RunProgram("/bin/sh", {"-c", "cat \"$1\" | \"$2\" /dev/stdin \"$3\"", "sh", source, Glyrelay, dest});
        EXPECT_EQ(outcome.status, 0) << length;
        EXPECT_EQ(outcome.out, ConsoleText(Success("/dev/stdin", dest))) << length;
        EXPECT_EQ(ReadFile(dest), Expected(iyagi)) << length;
    }
}

// A read error is no short source: DEST stays as it was. The error comes
// from reading a folder, or is injected by strace into the first read (the
// header) or the second (a short source's end).
TEST_F(GlyrelayTest, ReadErrorIsReportedAndLeavesDest)
{
    if (testsupport::OnWindows) {
        GTEST_SKIP()
            << "reads a folder, which Windows cannot open as a file, or injects read errors with strace, a Linux tool";
    }
    const Bytes previous = {'k', 'e', 'e', 'p'};
    const std::string failed = "\nError : [" + source + "] file read fail \n";
    const std::string working = "\nWorking: [" + source + "] font file load.....\n";
    const bool haveStrace = Exists("/usr/bin/strace");
    // The leak checker of a sanitized build cannot run under strace.
    const std::string leakCheckOff = "ASAN_OPTIONS=detect_leaks=0";
    struct Case {
        std::string label;
        std::size_t length; // 0: SOURCE is a folder
        int failingRead; // 0: no read is made to fail
        std::string message;
    };
    const std::vector<Case> cases = {
        {"folder", 0, 0, failed},
        {"header read", 12928, 1, failed},
        {"read after the header", 7000, 2, working + failed},
    };
    for (const auto& c : cases) {
        if (c.failingRead != 0 && !haveStrace) {
            continue;
        }
        std::filesystem::remove_all(source);
        if (c.length == 0) {
            std::filesystem::create_directory(source);
        } else {
            WriteFile(source, Iyagi(c.length));
        }
        WriteFile(dest, previous);
        const auto outcome = c.failingRead == 0
            ? RunProgram(Glyrelay, {source, dest})
            : RunProgram("/usr/bin/strace",
                {"-o", "/dev/null", "-E", leakCheckOff, "-P", source, "-e",
                    "inject=read:error=EIO:when=" + std::to_string(c.failingRead), Glyrelay, source, dest});
        EXPECT_EQ(outcome.status, 1) << c.label;
        EXPECT_EQ(outcome.out, ConsoleText(c.message)) << c.label;
        EXPECT_EQ(ReadFile(dest), previous) << c.label;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 2) << c.label;
    }
    if (!haveStrace) {
        GTEST_SKIP() << "strace is missing: only the folder case ran";
    }
}

TEST_F(GlyrelayTest, DestMayNameSource)
{
    const Bytes iyagi = Iyagi(12928);
    WriteFile(source, iyagi);
    const auto outcome = RunProgram(Glyrelay, {source, source});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, ConsoleText(Success(source, source)));
    EXPECT_EQ(ReadFile(source), Expected(iyagi));
}

// Failing writes are in the output fault table.
// DEST is opened before SOURCE is looked at, so it is reported first.
TEST_F(GlyrelayTest, UncreatableDestIsReportedBeforeTheSource)
{
    const std::string unreachable = dir.Path("no-such-folder/han.fnt");
    for (bool sourceExists : {true, false}) {
        std::filesystem::remove(source);
        if (sourceExists) {
            WriteFile(source, Iyagi(12928));
        }
        const auto uncreatable = RunProgram(Glyrelay, {source, unreachable});
        EXPECT_EQ(uncreatable.status, 1);
        EXPECT_EQ(uncreatable.out, ConsoleText("\nError : [" + unreachable + "] file can,t create \n"));
    }
}

TEST_F(GlyrelayTest, UsageAndIgnoredThirdArgument)
{
    for (const auto& args : std::vector<std::vector<std::string>> {{}, {source}}) {
        const auto outcome = RunProgram(Glyrelay, args);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, ConsoleText(Usage));
    }
    const Bytes iyagi = Iyagi(12928);
    WriteFile(source, iyagi);
    const auto outcome = RunProgram(Glyrelay, {source, dest, dir.Path("third")});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, ConsoleText(Success(source, dest)));
    EXPECT_EQ(ReadFile(dest), Expected(iyagi));
    EXPECT_FALSE(Exists(dir.Path("third")));
}

TEST_F(GlyrelayTest, OutputThroughPixpareAtFullSizeComesBackUnchanged)
{
    WriteFile(source, Iyagi(13024));
    ASSERT_EQ(RunProgram(Glyrelay, {source, dest}).status, 0);
    const std::string again = dir.Path("again.fnt");
    ASSERT_EQ(RunProgram(Pixpare, {dest, again, "16", "16"}).status, 0);
    EXPECT_EQ(ReadFile(again), ReadFile(dest));
}

} // namespace
