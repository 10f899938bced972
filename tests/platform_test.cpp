// SPDX-License-Identifier: MIT
// hanfont's platform-dependent parts: the folder separators of paths (seen
// through the family name of exported fonts) and the terminal width when
// standard output is no terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hanfont/export.hpp"
#include "hanfont/platform.hpp"
#include "hanfont/terminal.hpp"

namespace {

void SetColumns(const char* value)
{
#ifdef _WIN32
    ASSERT_EQ(_putenv_s("COLUMNS", value == nullptr ? "" : value), 0);
#else
    ASSERT_EQ(value == nullptr ? unsetenv("COLUMNS") : setenv("COLUMNS", value, 1), 0);
#endif
}

TEST(Platform, FamilyNameTakesTheFileNameAfterTheLastSeparator)
{
    struct Case {
        std::string path;
        std::string family;
    };
    std::vector<Case> cases = {
        {"han.fnt", "han"},
        {"/usr/share/hanfont/unifont16.iyg", "unifont16"},
        {"fonts.d/han-10x12.v2.fnt", "han10x12"},
        {"fonts/.fnt", "hanfont"},
    };
#ifdef _WIN32
    cases.push_back({"C:\\fonts\\han.fnt", "han"});
    cases.push_back({"C:\\fonts/sub\\myeongjo.fnt", "myeongjo"});
    cases.push_back({"fonts\\8x14.fnt", "8x14"});
#else
    // '\' is an ordinary character of a POSIX file name.
    cases.push_back({"C:\\fonts\\han.fnt", "Cfontshan"});
#endif
    for (const auto& c : cases) {
        hanfont::Request request;
        request.font = c.path;
        EXPECT_EQ(hanfont::FamilyOf(request), c.family) << c.path;
    }
}

TEST(Platform, TerminalColumnsWithoutATerminalComeFromColumnsOrAreEighty)
{
    if (hanfont::WindowColumns() != 0) {
        GTEST_SKIP() << "standard output is a terminal here; ctest gives the test a pipe";
    }
    const char* saved = std::getenv("COLUMNS");
    const std::string old = saved == nullptr ? "" : saved;
    SetColumns("123");
    EXPECT_EQ(hanfont::TerminalColumns(), 123);
    SetColumns("wide");
    EXPECT_EQ(hanfont::TerminalColumns(), 80);
    SetColumns(nullptr);
    EXPECT_EQ(hanfont::TerminalColumns(), 80);
    SetColumns(saved == nullptr ? nullptr : old.c_str());
}

} // namespace
