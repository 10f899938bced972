// SPDX-License-Identifier: MIT
// hanfont text wrapping: at spaces where it can and inside a word where it
// must, at --width N; at the terminal's width in a terminal; never when the
// output is redirected unless asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "hangul/font.hpp"
#include "hangul/utf8.hpp"
#include "support.hpp"

namespace {

using namespace testsupport;


// What --ascii draws for these lines of text, each glyph 16 pixels (a
// space blank) scaled, lines filled out with '.' to the widest.
std::string Expected(const hangul::Font& font, const std::vector<std::string>& lines, int scale)
{
    std::size_t widest = 0;
    std::vector<std::vector<std::string>> drawn;
    for (const std::string& line : lines) {
        std::vector<std::string> rows(16 * static_cast<std::size_t>(scale));
        for (char32_t ch : hangul::DecodeUtf8(line)) {
            const hangul::Rows glyph = ch == U' ' ? hangul::Rows {} : hangul::GlyphOf(font, ch);
            for (std::size_t y = 0; y < rows.size(); ++y) {
                for (int x = 0; x < 16 * scale; ++x) {
                    rows[y] += (glyph[y / static_cast<std::size_t>(scale)] & (0x8000U >> (x / scale))) != 0 ? '#' : '.';
                }
            }
        }
        widest = std::max(widest, rows[0].size());
        drawn.push_back(rows);
    }
    std::string text;
    for (const auto& rows : drawn) {
        for (const std::string& row : rows) {
            text += row + std::string(widest - row.size(), '.') + "\n";
        }
    }
    return text;
}

class TextWrapTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string full = SampleAt(dir, 16, 16);
    hangul::Font font = hangul::LoadFont(full, std::nullopt);
};

TEST_F(TextWrapTest, WrapsAtSpacesWhereItCanAtTheWidthAsked)
{
    struct Case {
        int width;
        int scale;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        // 40 columns hold two glyphs: a word of four is broken inside, the
        // spaces at each break dropped.
        {40, 1, "가 나다 라마바사 아", {"가", "나다", "라마", "바사", "아"}},
        {48, 1, "가 나", {"가 나"}}, // exactly full
        {47, 1, "가 나", {"가", "나"}},
        {10, 1, "가나", {"가", "나"}}, // a glyph wider than the line still gets one
        {64, 1, "가\n나다 라", {"가", "나다 라"}},
        {32, 1, "가나  ", {"가나"}}, // spaces that end a full line are dropped
        {64, 1, "가   ", {"가   "}}, // and kept where they fit
        {48, 1, " 가 나", {" 가", "나"}}, // a line's leading space is kept
        {64, 2, "가나다", {"가나", "다"}}, // the width is in drawn columns
        {65535, 1, "가 나", {"가 나"}},
    };
    for (const Case& c : cases) {
        const auto run = RunProgram(Hanfont,
            {"text", full, "--ascii", "--scale", std::to_string(c.scale), "--width", std::to_string(c.width), c.text});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, Expected(font, c.lines, c.scale)) << "width " << c.width << ": " << c.text;
    }
    // Half blocks wrap alike: 16 columns and 8 lines a glyph.
    const auto blocks = RunProgram(Hanfont, {"text", full, "--width", "20", "가 나"});
    EXPECT_EQ(blocks.status, 0) << blocks.err;
    EXPECT_EQ(std::count(blocks.out.begin(), blocks.out.end(), '\n'), 16) << blocks.out;
}

TEST_F(TextWrapTest, RedirectedOutputIsNotWrappedUnlessAsked)
{
    // COLUMNS says 20, but the output is a pipe: one line of three glyphs.
#ifdef _WIN32
    ASSERT_EQ(_putenv_s("COLUMNS", "20"), 0);
#else
    ASSERT_EQ(setenv("COLUMNS", "20", 1), 0);
#endif
    const auto run = RunProgram(Hanfont, {"text", full, "--ascii", "가 나"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Expected(font, {"가 나"}, 1));
    const std::vector<std::pair<std::vector<std::string>, std::string>> refusals = {
        {{"text", full, "--width", "0", "가"}, "hanfont: invalid width '0' (a whole number from 1 to 65535)"},
        {{"text", full, "--width", "65536", "가"}, "hanfont: invalid width '65536' (a whole number from 1 to 65535)"},
        {{"text", full, "--width", "40", "-o", dir.Path("x.png"), "가"}, "hanfont: --width cannot go with -o OUT.png"},
        {{"sheet", full, "--width", "40"}, "hanfont: sheet takes no --width"},
    };
    for (const auto& [args, err] : refusals) {
        const auto refused = RunProgram(Hanfont, args);
        EXPECT_EQ(refused.status, 1) << err;
        EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')), err);
    }
}

#ifdef _WIN32
TEST_F(TextWrapTest, WrapsAtTheTerminalsWidth)
{
    GTEST_SKIP() << "needs a POSIX pseudo-terminal (forkpty), which Windows does not have";
}
#else
// Runs hanfont on a pseudo-terminal of this many columns and gives what it
// printed, without the terminal's carriage returns.
std::string OnTerminal(const std::vector<std::string>& args, unsigned short columns)
{
    winsize size {};
    size.ws_row = 24;
    size.ws_col = columns;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        std::vector<char*> argv;
        std::string program = Hanfont;
        argv.push_back(program.data());
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    std::string out;
    if (pid < 0) {
        ADD_FAILURE() << "forkpty failed";
        return out;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) {
            out.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break; // EIO once the program has closed the terminal
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    std::string text;
    for (char ch : out) {
        if (ch != '\r') {
            text += ch;
        }
    }
    return text;
}

TEST_F(TextWrapTest, WrapsAtTheTerminalsWidth)
{
    EXPECT_EQ(OnTerminal({"text", full, "--ascii", "가 나다"}, 40), Expected(font, {"가", "나다"}, 1));
    EXPECT_EQ(OnTerminal({"text", full, "--ascii", "가 나다"}, 80), Expected(font, {"가 나다"}, 1));
    // --width goes over the terminal's.
    EXPECT_EQ(OnTerminal({"text", full, "--ascii", "--width", "80", "가 나다"}, 40), Expected(font, {"가 나다"}, 1));
}
#endif

} // namespace
