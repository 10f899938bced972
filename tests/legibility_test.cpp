// SPDX-License-Identifier: MIT
// The legibility measures on fixtures worked out by hand, and the auto
// reduction: its report against the files it writes, never sharing more
// glyphs than decimation, and the same bytes on one processor as on all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "hangul/font.hpp"
#include "hangul/layout.hpp"
#include "hangul/legibility.hpp"
#include "hangul/reduce.hpp"
#include "support.hpp"
#include "support_reduce.hpp"

using testsupport::Bold;
using testsupport::Bytes;
using testsupport::Glyrelay;
using testsupport::Hanfont;
using testsupport::Lines;
using testsupport::Pixpare;
using testsupport::ReadFile;
using testsupport::ReduceBySources;
using testsupport::RunProgram;
using testsupport::Sample;
using testsupport::ScratchDir;
using testsupport::SharedGlyphs;
using testsupport::WriteFile;

namespace {

// A glyph drawn from '#' rows, its top left at (top, left).
hangul::Rows Draw(const std::vector<std::string>& rows, int top = 0, int left = 0)
{
    hangul::Rows glyph {};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c] == '#') {
                glyph[static_cast<std::size_t>(top) + r]
                    |= static_cast<std::uint16_t>(0x8000U >> (left + static_cast<int>(c)));
            }
        }
    }
    return glyph;
}

const std::vector<std::string> Box = {"#####", "#...#", "#...#", "#...#", "#####"};

TEST(ShapeDistance, WorkedOutByHand)
{
    const hangul::Rows none {};
    struct Case {
        hangul::Rows a;
        hangul::Rows b;
        int apart;
        const char* why;
    };
    const std::vector<Case> cases = {
        {Draw(Box), Draw(Box, 3, 5), 0, "the same shape elsewhere in the cell"},
        {Draw(Box), Draw({".###.", "#...#", "#...#", "#...#", ".###."}), 4, "four corners"},
        // Any two adjacent rows of the box ORed give a 4-row box, which
        // differs from this one in its two top corners.
        {Draw(Box), Draw({".###.", "#...#", "#...#", "#####"}), 2, "a box one row shorter, two corners missing"},
        {Draw({"#..#"}), Draw({"###"}), 1, "ORing any two adjacent columns leaves #.#"},
        {Draw({"#", "#", "#"}), Draw({"#", "#", "#", "#", "#", "#"}), hangul::FarShapes, "3 rows against 6"},
        {none, none, 0, "blank and blank"},
        {none, Draw({"#"}), hangul::FarShapes, "blank and ink"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hangul::ShapeDistance(c.a, c.b), c.apart) << c.why;
        EXPECT_EQ(hangul::ShapeDistance(c.b, c.a), c.apart) << c.why << ", the other way";
    }
}

TEST(Holes, WorkedOutByHand)
{
    const hangul::CellSize full {16, 16};
    struct Case {
        hangul::Rows glyph;
        hangul::CellSize size;
        int holes;
        const char* why;
    };
    const std::vector<Case> cases = {
        {Draw(Box), full, 1, "a box"},
        {Draw({".###.", "#...#", "#...#", ".###."}), full, 1, "corners cut: ink meets diagonally"},
        {Draw({"###", "#..", "###"}), full, 0, "open to the right"},
        {Draw({"###", "#.#", "###", "#.#", "###"}), full, 2, "two counters one above the other"},
        {Draw(Box), {5, 5}, 1, "a box filling its whole cell"},
        {Draw({"###", "#.#", "###"}, 0, 7), {10, 3}, 1, "at the right and bottom edges of a 10x3 cell"},
        {hangul::Rows {}, full, 0, "blank"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hangul::Holes(c.glyph, c.size), c.holes) << c.why;
    }
}

hangul::Runs Apart(int from, int to)
{
    hangul::Runs runs;
    for (int i = from; i <= to; ++i) {
        runs.push_back({i, i});
    }
    return runs;
}

hangul::Runs Joined(const hangul::Runs& head, const hangul::Runs& tail)
{
    hangul::Runs runs = head;
    runs.insert(runs.end(), tail.begin(), tail.end());
    return runs;
}

// Initial set 1 holds a 6x6 box as ㄱ and the same box with a bar through
// row 2 as ㄲ: 4 pixels apart, clearly different. Decimation that drops row 2
// (keeping row 3 for rows 2-3) leaves two equal 5-row boxes, a close pair
// 0 pixels apart. Of ㄲ's two counters one is left; its columns 1-4 crossed
// three strokes and now two (one fused stroke), and the bar, the ink of
// those columns in row 2, is lost in each of them: 4 lost strokes.
TEST(CellShapes, APairThatBecomesClose)
{
    hangul::Font font;
    const std::vector<std::string> box = {"######", "#....#", "#....#", "#....#", "#....#", "######"};
    font.cells[1] = Draw(box);
    font.cells[2] = Draw(box);
    font.cells[2][2] = Draw({"######"}, 2)[2];
    const hangul::CellShapes shapes(font);
    const hangul::Plan drop {
        hangul::Method::Decimate, Joined(Joined(Apart(0, 1), {{2, 3}}), Apart(4, 15)), Apart(0, 15)};
    const hangul::Legibility dropped = shapes.Measure(drop);
    ASSERT_EQ(dropped.closePairs.size(), 1U);
    EXPECT_EQ(hangul::Describe(dropped.closePairs[0]), "initial set 1: ㄱ/ㄲ differ in 0 pixels");
    EXPECT_EQ(dropped.closedCounters, 1);
    EXPECT_EQ(dropped.fusedStrokes, 1);
    EXPECT_EQ(dropped.lostStrokes, 4);

    const hangul::Legibility kept = shapes.Measure({hangul::Method::Merge, Apart(0, 15), Apart(0, 15)});
    EXPECT_TRUE(kept.closePairs.empty());
    EXPECT_EQ(kept.closedCounters + kept.fusedStrokes + kept.lostStrokes, 0);
}

// A 3x3 ring: ORing its rows 0 and 1, or keeping row 2 for rows 1-2, fills
// its counter, and its middle row and column each crossed two strokes and
// now one; nothing is lost (row 1's ink lies under row 2's). ORing rows 3
// and 4, below it, changes nothing.
TEST(CellShapes, ACounterThatCloses)
{
    hangul::Font font;
    font.cells[1] = Draw({"###", "#.#", "###"});
    const hangul::CellShapes shapes(font);
    struct Case {
        hangul::Plan plan;
        int closed;
        int fused;
        const char* why;
    };
    const std::vector<Case> cases = {
        {{hangul::Method::Merge, Joined({{0, 1}}, Apart(2, 15)), Apart(0, 15)}, 1, 2, "rows 0-1 ORed"},
        {{hangul::Method::Decimate, Joined(Apart(0, 0), Joined({{1, 2}}, Apart(3, 15))), Apart(0, 15)}, 1, 2,
            "row 1 dropped"},
        {{hangul::Method::Merge, Joined(Apart(0, 2), Joined({{3, 4}}, Apart(5, 15))), Apart(0, 15)}, 0, 0,
            "rows 3-4 ORed"},
    };
    for (const Case& c : cases) {
        const hangul::Legibility legibility = shapes.Measure(c.plan);
        EXPECT_EQ(legibility.closedCounters, c.closed) << c.why;
        EXPECT_EQ(legibility.fusedStrokes, c.fused) << c.why;
        EXPECT_EQ(legibility.lostStrokes, 0) << c.why;
        EXPECT_TRUE(legibility.closePairs.empty()) << c.why;
    }
}

// "0-1:1 2 3-4" as the source indices each output index ORs.
std::vector<std::vector<int>> ParseSources(const std::string& text)
{
    std::vector<std::vector<int>> sources;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const auto colon = word.find(':');
        const std::string run = word.substr(0, colon);
        const auto dash = run.find('-');
        const int first = std::stoi(run.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(run.substr(dash + 1));
        std::vector<int> indices;
        if (colon != std::string::npos) {
            indices.push_back(std::stoi(word.substr(colon + 1)));
        } else {
            for (int i = first; i <= last; ++i) {
                indices.push_back(i);
            }
        }
        sources.push_back(indices);
    }
    return sources;
}

class AutoTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string sample = dir.Path("sample.fnt");
    std::string bold = dir.Path("bold.fnt");

    void SetUp() override
    {
        ASSERT_EQ(RunProgram(Glyrelay, {Sample, sample}).status, 0);
        const auto bytes = hangul::EncodeCells(Bold(hangul::LoadFont(sample, std::nullopt)));
        WriteFile(bold, Bytes(bytes.begin(), bytes.end()));
    }

    // The number after "close pairs: " in a report.
    static int ClosePairs(const std::string& report)
    {
        std::smatch match;
        const std::regex pattern("close pairs: ([0-9]+)");
        return std::regex_search(report, match, pattern) ? std::stoi(match[1]) : -1;
    }
};

// Auto, the default: the file it writes is the font reduced by the runs it
// reports (each run ORed, or keeping the index after its colon), but for the
// decimated cells it may list, which are pixpare's; it never shares more glyphs
// than decimation (recounted from pixpare's file) and, on the sample, none
// at the sizes the issue names.
TEST_F(AutoTest, ItsRunsMakeItsFileAndItSharesNoMoreThanDecimation)
{
    struct Case {
        std::string font;
        int width;
        int height;
        bool distinct;
    };
    const std::vector<Case> cases = {
        {sample, 14, 14, true},
        {sample, 12, 12, true},
        {sample, 10, 12, true},
        {sample, 8, 14, true},
        {sample, 10, 10, false},
        {bold, 12, 12, false},
        {bold, 8, 8, false},
    };
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string label = c.font + " " + size;
        const std::string out = dir.Path("auto.fnt");
        const auto run = RunProgram(Hanfont, {"reduce", c.font, size, "-o", out, "--report"});
        ASSERT_EQ(run.status, 0) << label << ": " << run.err;
        const auto lines = Lines(run.out);
        ASSERT_GE(lines.size(), 6U) << label;
        ASSERT_EQ(lines[0].rfind("rows: ", 0), 0U) << label;
        ASSERT_EQ(lines[1].rfind("columns: ", 0), 0U) << label;
        const auto rows = ParseSources(lines[0].substr(6));
        const auto columns = ParseSources(lines[1].substr(9));
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.height)) << label;
        ASSERT_EQ(columns.size(), static_cast<std::size_t>(c.width)) << label;
        const std::string decimated = dir.Path("pixpare.fnt");
        ASSERT_EQ(
            RunProgram(Pixpare, {c.font, decimated, std::to_string(c.width), std::to_string(c.height)}).status, 0);
        const hangul::CellSize cellSize {c.width, c.height};
        hangul::Font expected = ReduceBySources(hangul::LoadFont(c.font, std::nullopt), rows, columns);
        const auto listed = std::find_if(lines.begin(), lines.end(),
            [](const std::string& line) { return line.rfind("decimated cells: ", 0) == 0; });
        if (listed != lines.end()) {
            const hangul::Font pixpare = hangul::LoadFont(decimated, cellSize);
            for (const auto& run : ParseSources(listed->substr(17))) {
                for (const int cell : run) {
                    expected.cells[static_cast<std::size_t>(cell)] = pixpare.cells[static_cast<std::size_t>(cell)];
                }
            }
        }
        const auto bytes = hangul::EncodeCells(expected);
        EXPECT_EQ(ReadFile(out), Bytes(bytes.begin(), bytes.end())) << label;

        const int shared = SharedGlyphs(hangul::LoadFont(out, cellSize));
        const int decimation = SharedGlyphs(hangul::LoadFont(decimated, cellSize));
        EXPECT_LE(shared, decimation) << label;
        EXPECT_EQ(shared == 0, c.distinct) << label << ": " << shared;
        EXPECT_EQ(lines[2],
            "shared glyphs: " + std::to_string(shared)
                + " of 11172 syllables (decimation: " + std::to_string(decimation) + ")")
            << label;
    }
}

// The issue's goal for the sample: at 12x12 and 10x12 the ㅇ and ㅁ of
// 아/마, 이/미, 에/메 and 오/모 differ as shapes in at least 3 pixels.
TEST_F(AutoTest, SampleKeepsIeungApartFromMieum)
{
    for (const hangul::CellSize size : {hangul::CellSize {12, 12}, hangul::CellSize {10, 12}}) {
        const std::string name = hangul::SizeName(size);
        const std::string out = dir.Path("auto.fnt");
        ASSERT_EQ(RunProgram(Hanfont, {"reduce", sample, name, "-o", out}).status, 0);
        const hangul::Font reduced = hangul::LoadFont(out, size);
        for (const auto& [withIeung, withMieum] :
            {std::pair {U'아', U'마'}, {U'이', U'미'}, {U'에', U'메'}, {U'오', U'모'}}) {
            const int ieung = hangul::CellsOf(*hangul::Decompose(withIeung)).initial;
            const int mieum = hangul::CellsOf(*hangul::Decompose(withMieum)).initial;
            EXPECT_GE(hangul::ShapeDistance(reduced.cells[static_cast<std::size_t>(ieung)],
                          reduced.cells[static_cast<std::size_t>(mieum)]),
                3)
                << name << " " << static_cast<unsigned>(withIeung);
        }
    }
}

// The close pairs line names merge's and decimation's counts as those
// methods report them, and the worst pairs under it, closest first, each
// as far apart as the cells of the written font are.
TEST_F(AutoTest, ClosePairsReportedAsTheWrittenCellsAre)
{
    const std::string out = dir.Path("auto.fnt");
    const auto run = RunProgram(Hanfont, {"reduce", sample, "12x12", "-o", out, "--report"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto count = [&](const char* method) {
        return ClosePairs(RunProgram(
            Hanfont, {"reduce", sample, "12x12", "-o", dir.Path("other.fnt"), "--report", "--method", method})
                              .out);
    };
    const int close = ClosePairs(run.out);
    ASSERT_GT(close, 0);
    const std::string line = "close pairs: " + std::to_string(close) + " (merge " + std::to_string(count("merge"))
        + ", decimation " + std::to_string(count("decimate")) + ")";
    const auto lines = Lines(run.out);
    const auto at = std::find(lines.begin(), lines.end(), line);
    ASSERT_NE(at, lines.end()) << run.out;
    const std::vector<std::string> worst(at + 1, lines.end());
    EXPECT_EQ(worst.size(), std::min<std::size_t>(5, static_cast<std::size_t>(close)));

    // The jamo of initial, vowel and final sets, as the report names them.
    const std::vector<std::string> initials = {"ㄱ", "ㄲ", "ㄴ", "ㄷ", "ㄸ", "ㄹ", "ㅁ", "ㅂ", "ㅃ", "ㅅ", "ㅆ", "ㅇ",
        "ㅈ", "ㅉ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};
    const std::vector<std::string> vowels = {"ㅏ", "ㅐ", "ㅑ", "ㅒ", "ㅓ", "ㅔ", "ㅕ", "ㅖ", "ㅗ", "ㅘ", "ㅙ", "ㅚ",
        "ㅛ", "ㅜ", "ㅝ", "ㅞ", "ㅟ", "ㅠ", "ㅡ", "ㅢ", "ㅣ"};
    const std::vector<std::string> finals = {"ㄱ", "ㄲ", "ㄳ", "ㄴ", "ㄵ", "ㄶ", "ㄷ", "ㄹ", "ㄺ", "ㄻ", "ㄼ", "ㄽ",
        "ㄾ", "ㄿ", "ㅀ", "ㅁ", "ㅂ", "ㅄ", "ㅅ", "ㅆ", "ㅇ", "ㅈ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};
    const hangul::Font reduced = hangul::LoadFont(out, hangul::CellSize {12, 12});
    const std::regex pattern("  (initial|vowel|final) set ([0-9]+): (.+)/(.+) differ in ([0-9]+) pixels?");
    int previous = 0;
    for (const std::string& pair : worst) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(pair, match, pattern)) << pair;
        const std::string group = match[1];
        const hangul::SetGroup& setGroup = group == "initial" ? hangul::InitialGroup
            : group == "vowel"                                ? hangul::VowelGroup
                                                              : hangul::FinalGroup;
        const auto& names = group == "initial" ? initials : group == "vowel" ? vowels : finals;
        const int base = hangul::FirstCellOfSet(setGroup, std::stoi(match[2]) - 1);
        const auto index = [&](const std::string& name) {
            return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin()) + 1;
        };
        const int apart = std::stoi(match[5]);
        EXPECT_EQ(hangul::ShapeDistance(reduced.cells[static_cast<std::size_t>(base + index(match[3]))],
                      reduced.cells[static_cast<std::size_t>(base + index(match[4]))]),
            apart)
            << pair;
        EXPECT_LE(apart, hangul::CloseShapes) << pair;
        EXPECT_GE(apart, previous) << pair;
        previous = apart;
    }
}

// One processor or all of them: the same font and the same report (on the
// bold sample, whose search shares glyphs at every step).
TEST_F(AutoTest, SameBytesOnOneProcessor)
{
    if (testsupport::OnWindows || std::system("taskset -c 0 true > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "needs taskset (util-linux)";
    }
    const std::string all = dir.Path("all.fnt");
    const std::string one = dir.Path("one.fnt");
    const auto wide = RunProgram(Hanfont, {"reduce", bold, "10x12", "-o", all, "--report"});
    const auto narrow
        = RunProgram("/usr/bin/taskset", {"-c", "0", Hanfont, "reduce", bold, "10x12", "-o", one, "--report"});
    ASSERT_EQ(wide.status, 0) << wide.err;
    ASSERT_EQ(narrow.status, 0) << narrow.err;
    EXPECT_EQ(wide.out, narrow.out);
    EXPECT_EQ(ReadFile(all), ReadFile(one));
}

} // namespace
