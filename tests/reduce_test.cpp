// SPDX-License-Identifier: MIT
// hanfont reduce and sizes: decimation against the built pixpare, merging
// against the OR of the runs it reports, the shared-glyph counts recounted
// here, figures and tables worked out by hand for a small fixture, the
// sizes PNG read back with libpng, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "hangul/font.hpp"
#include "hangul/reduce.hpp"
#include "support.hpp"
#include "support_png.hpp"
#include "support_reduce.hpp"

using namespace testsupport;

namespace {

std::string Name(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

void Save(const std::string& path, const hangul::Font& font)
{
    const auto bytes = hangul::EncodeCells(font);
    WriteFile(path, Bytes(bytes.begin(), bytes.end()));
}

// Every initial cell holds a bar in row 4 over columns 2-6 with a hole at
// column 4, and a bar in column 10 over rows 2-6 with a hole at row 4; all
// other cells are blank, so every syllable is this one glyph. Each has 6
// strokes in its rows (2 in row 4, 1 in each of rows 2, 3, 5, 6), 6 in its
// columns, one gap in row 4 and one in column 10.
hangul::Font Fixture()
{
    hangul::Font font;
    for (int c = 0; c < hangul::InitialGroup.sets * hangul::InitialGroup.cellsPerSet; ++c) {
        auto& cell = font.cells[static_cast<std::size_t>(c)];
        cell[4] = 0x3600; // ..##.##.........
        for (std::size_t r : {2, 3, 5, 6}) {
            cell[r] = 0x0020; // column 10
        }
    }
    return font;
}

// "0-1 2 3-4" as spans.
hangul::Runs ParseRuns(const std::string& text)
{
    hangul::Runs runs;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const auto dash = word.find('-');
        const int first = std::stoi(word.substr(0, dash));
        runs.push_back({first, dash == std::string::npos ? first : std::stoi(word.substr(dash + 1))});
    }
    return runs;
}

// Each output pixel the OR of its runs' source pixels.
hangul::Font MergeByRuns(const hangul::Font& font, const hangul::Runs& rows, const hangul::Runs& columns)
{
    const auto sources = [](const hangul::Runs& runs) {
        std::vector<std::vector<int>> indices;
        for (const hangul::Span& run : runs) {
            indices.emplace_back();
            for (int i = run.first; i <= run.last; ++i) {
                indices.back().push_back(i);
            }
        }
        return indices;
    };
    return ReduceBySources(font, sources(rows), sources(columns));
}

class ReduceTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string sample = dir.Path("sample.fnt");

    void SetUp() override { ASSERT_EQ(RunProgram(Glyrelay, {Sample, sample}).status, 0); }

    std::string Pixpared(const std::string& font, int width, int height)
    {
        const std::string out = dir.Path("pixpare" + Name(width, height) + ".fnt");
        EXPECT_EQ(RunProgram(Pixpare, {font, out, std::to_string(width), std::to_string(height)}).status, 0);
        return out;
    }
};

TEST_F(ReduceTest, DecimateIsPixpareAtEverySize)
{
    const std::string font = dir.Path("random.fnt");
    Save(font, RandomFont(8));
    const std::string out = dir.Path("out.fnt");
    for (int width = 1; width <= 16; ++width) {
        for (int height = 1; height <= 16; ++height) {
            const auto run
                = RunProgram(Hanfont, {"reduce", font, Name(width, height), "--method", "decimate", "-o", out});
            ASSERT_EQ(run.status, 0) << Name(width, height) << ": " << run.err;
            EXPECT_EQ(run.out, "");
            ASSERT_EQ(ReadFile(out), ReadFile(Pixpared(font, width, height))) << Name(width, height);
        }
    }
}

// Merge writes the OR of the runs it reports and shares no more glyphs than
// pixpare's decimation; the counts it reports are recounted here from the
// two files. Where the best runs found share more than decimation it says so and decimates (on
// dense random cells ORing makes more glyphs alike than dropping does). The
// sample keeps every syllable distinct at the four sizes.
TEST_F(ReduceTest, MergeIsTheOrOfItsRunsAndNeverWorseThanDecimation)
{
    const std::string bold = dir.Path("bold.fnt");
    const std::string random = dir.Path("random.fnt");
    Save(bold, Bold(hangul::LoadFont(sample, std::nullopt)));
    Save(random, RandomFont(16));
    const std::string fallback = "merge: the best runs found share more glyphs than decimation; decimated";
    struct Case {
        std::string font;
        int width;
        int height;
        bool distinct; // no shared glyphs, as the issue measured
    };
    const std::vector<Case> cases = {
        {sample, 14, 14, true},
        {sample, 12, 12, true},
        {sample, 10, 12, true},
        {sample, 8, 14, true},
        {sample, 6, 6, false},
        {bold, 12, 12, false},
        {bold, 8, 14, false},
        {random, 7, 9, false},
        {random, 12, 12, false},
    };
    for (const Case& c : cases) {
        const std::string label = c.font + " " + Name(c.width, c.height);
        const std::string out = dir.Path("merged.fnt");
        const auto run = RunProgram(
            Hanfont, {"reduce", c.font, Name(c.width, c.height), "-o", out, "--report", "--method", "merge"});
        ASSERT_EQ(run.status, 0) << label << ": " << run.err;
        auto lines = Lines(run.out);
        const bool fellBack = !lines.empty() && lines[0] == fallback;
        if (fellBack) {
            lines.erase(lines.begin());
        }
        ASSERT_GE(lines.size(), 6U) << label << ":\n" << run.out;
        const std::string decimatedFile = Pixpared(c.font, c.width, c.height);
        const hangul::CellSize size {c.width, c.height};
        const int shared = SharedGlyphs(hangul::LoadFont(out, size));
        const int decimated = SharedGlyphs(hangul::LoadFont(decimatedFile, size));
        EXPECT_LE(shared, decimated) << label;
        if (c.distinct) {
            EXPECT_EQ(shared, 0) << label;
        }
        EXPECT_EQ(lines[3].rfind("strokes: ", 0), 0U) << label;
        if (fellBack) {
            EXPECT_EQ(ReadFile(out), ReadFile(decimatedFile)) << label;
            EXPECT_EQ(lines[2], "shared glyphs: " + std::to_string(shared) + " of 11172 syllables") << label;
            continue;
        }
        ASSERT_EQ(lines[0].rfind("rows: ", 0), 0U) << label;
        ASSERT_EQ(lines[1].rfind("columns: ", 0), 0U) << label;
        const hangul::Runs rows = ParseRuns(lines[0].substr(6));
        const hangul::Runs columns = ParseRuns(lines[1].substr(9));
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.height)) << label;
        ASSERT_EQ(columns.size(), static_cast<std::size_t>(c.width)) << label;
        for (const hangul::Runs* runs : {&rows, &columns}) {
            for (std::size_t i = 0; i < runs->size(); ++i) {
                EXPECT_EQ((*runs)[i].first, i == 0 ? 0 : (*runs)[i - 1].last + 1) << label;
            }
            EXPECT_EQ(runs->back().last, 15) << label;
        }
        const auto merged = hangul::EncodeCells(MergeByRuns(hangul::LoadFont(c.font, std::nullopt), rows, columns));
        EXPECT_EQ(ReadFile(out), Bytes(merged.begin(), merged.end())) << label;
        EXPECT_EQ(lines[2],
            "shared glyphs: " + std::to_string(shared) + " of 11172 syllables (decimation: " + std::to_string(decimated)
                + ")")
            << label;
    }
}

// The fixture's figures follow from its one glyph. At 12x12 decimation
// keeps rows and columns 1 2 3 5 6 7 9 10 11 13 14 15: row 4 and column 4
// go, so row 4's strokes (2) and the strokes of columns 2, 3, 5, 6 (one
// pixel each, in row 4: their image row holds source row 5) are lost, and
// both gaps are fused: 6 lost strokes and 2 fused gaps a syllable. All
// syllables are alike, so every run set shares 11172 glyphs; runs that keep
// row 4 and column 4 apart fuse nothing, and the evenest of them with the
// shortest leading runs has four runs of 2 at the end. In the cells: no
// holes, so no counter closes; dropping row 4 and column 4 leaves one run
// of ink where each of row 4 and column 10 crossed two, 2 fused strokes in
// each of the 160 initial cells; all cells of a set are alike, so no pair
// is close. Merge fuses nothing, and auto has nothing to better.
TEST_F(ReduceTest, FixtureReportsWorkedOutByHand)
{
    const std::string fixture = dir.Path("fixture.fnt");
    Save(fixture, Fixture());
    const std::string out = dir.Path("out.fnt");
    struct Case {
        std::vector<std::string> args;
        std::string report;
    };
    const std::string merged
        = "rows: 0 1 2 3 4 5 6 7 8-9 10-11 12-13 14-15\n"
          "columns: 0 1 2 3 4 5 6 7 8-9 10-11 12-13 14-15\n"
          "shared glyphs: 11172 of 11172 syllables (decimation: 11172)\n"
          "strokes: 0 fused gaps, 0 lost strokes (decimation: 22344 fused gaps, 67032 lost strokes)\n"
          "cells: 0 closed counters, 0 fused strokes (decimation: 0 closed counters, 320 fused "
          "strokes)\n"
          "close pairs: 0 (merge 0, decimation 0)\n";
    const std::vector<Case> cases = {
        {{"--method", "decimate"},
            "rows: kept 1 2 3 5 6 7 9 10 11 13 14 15\n"
            "columns: kept 1 2 3 5 6 7 9 10 11 13 14 15\n"
            "shared glyphs: 11172 of 11172 syllables\n"
            "strokes: 22344 fused gaps, 67032 lost strokes\n"
            "cells: 0 closed counters, 320 fused strokes\n"
            "close pairs: 0\n"},
        {{"--method", "merge"}, merged},
        {{}, merged},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"reduce", fixture, "12x12", "-o", out, "--report"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = RunProgram(Hanfont, args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.report);
    }
}

// 14x14 keeps all the fixture's rows and columns but 0 and 8; 1x1 keeps
// pixel (15, 15), blank, losing all 12 strokes, and fuses both gaps, as
// merging into one pixel does too. Merge at 14x14 keeps row 4 and column 4
// apart. No pair of cells is close (all cells of a set are alike), and auto
// matches merge: nothing it could change reads better.
TEST_F(ReduceTest, SizesTableOfTheFixture)
{
    const std::string fixture = dir.Path("fixture.fnt");
    Save(fixture, Fixture());
    const auto run = RunProgram(Hanfont, {"sizes", fixture, "16x16", "14x14", "12x12", "1x1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
        "               decimation                      merge                           auto\n"
        "size    bytes  shared    fused    lost close  shared    fused    lost close  shared    fused    lost close\n"
        "16x16   11520   11172        0       0     0   11172        0       0     0   11172        0       0     0\n"
        "14x14   10080   11172        0       0     0   11172        0       0     0   11172        0       0     0\n"
        "12x12    8640   11172    22344   67032     0   11172        0       0     0   11172        0       0     0\n"
        "1x1       360   11172    22344  134064     0   11172    22344       0     0   11172    22344       0     0\n"
        "shared: syllables whose glyph another one has; fused: gaps between strokes left without\n"
        "background; lost: strokes left without ink (of the 11172 syllables' rows and columns);\n"
        "close: pairs of jamo cells of one set, clearly different at 16x16, that differ in at most\n"
        "2 pixels as shapes\n");
}

// A size where merge gives way to decimation is marked, and shows
// decimation's figures on both sides; the same as reduce says for it.
TEST_F(ReduceTest, SizesMarksWhereMergeDecimates)
{
    const std::string random = dir.Path("random.fnt");
    Save(random, RandomFont(16));
    const auto table = Lines(RunProgram(Hanfont, {"sizes", random, "7x9", "12x12"}).out);
    for (const std::string& size : {std::string("7x9"), std::string("12x12")}) {
        const auto report
            = RunProgram(Hanfont, {"reduce", random, size, "-o", dir.Path("out.fnt"), "--report", "--method", "merge"});
        const bool fellBack = report.out.rfind("merge: the best runs found", 0) == 0;
        const auto row = std::find_if(
            table.begin(), table.end(), [&size](const std::string& line) { return line.rfind(size + " ", 0) == 0; });
        ASSERT_NE(row, table.end()) << size;
        std::istringstream words(*row);
        std::string name, bytes, shared, fused, lost, close, mergeShared, mergeFused, mergeLost;
        words >> name >> bytes >> shared >> fused >> lost >> close >> mergeShared >> mergeFused >> mergeLost;
        EXPECT_EQ(mergeShared == shared + "*", fellBack) << *row;
        if (fellBack) {
            EXPECT_EQ(mergeFused + " " + mergeLost, fused + " " + lost) << *row;
        }
        const bool footnote = std::find(table.begin(), table.end(),
                                  "*: the best runs found share more glyphs than decimation, so merge decimates")
            != table.end();
        EXPECT_TRUE(footnote || !fellBack);
    }
}

// The picture in units of the scale (2): margins of 2; labels 5 high; the
// widest label 16x16 is 5 glyphs of 3 and 4 spaces, 19; DECIMATE is 33 wide,
// wider than the 16x16 text (2 x 16); MERGE 21 and AUTO 15. So the width is
// 2 + 19 + 2 + 33 + 2 + 32 + 2 + 32 + 2 = 126 units and the height 2 + 5 + 2
// and, for the rows, 16 + 2, 12 + 2, 5 + 2: 48 units.
TEST_F(ReduceTest, SizesPngShowsEveryMethodAtEverySize)
{
    const std::string png = dir.Path("sizes.png");
    const auto run
        = RunProgram(Hanfont, {"sizes", sample, "16x16", "12x12", "1x1", "--scale", "2", "--text", "다람", "-o", png});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.out).size(), 9U);

    const testsupport::GrayPicture picture = testsupport::ReadGray(png);
    ASSERT_EQ(picture.width, 252U);
    ASSERT_EQ(picture.height, 96U);

    // The 12x12 row starts at unit 9 + 18; decimated text at unit 23,
    // merged at 23 + 33 + 2, auto at 58 + 32 + 2.
    const std::string merged = dir.Path("merged.fnt");
    const std::string automatic = dir.Path("auto.fnt");
    ASSERT_EQ(RunProgram(Hanfont, {"reduce", sample, "12x12", "-o", merged, "--method", "merge"}).status, 0);
    ASSERT_EQ(RunProgram(Hanfont, {"reduce", sample, "12x12", "-o", automatic}).status, 0);
    const hangul::CellSize size {12, 12};
    const std::vector<std::pair<std::string, int>> parts
        = {{Pixpared(sample, 12, 12), 23}, {merged, 58}, {automatic, 92}};
    for (const auto& [font, left] : parts) {
        const hangul::Font cells = hangul::LoadFont(font, size);
        int inked = 0;
        for (int k = 0; k < 2; ++k) {
            const hangul::Rows glyph = hangul::GlyphOf(cells, k == 0 ? U'다' : U'람');
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 24; ++x) {
                    const bool ink = (glyph[static_cast<std::size_t>(y / 2)] & (0x8000 >> (x / 2))) != 0;
                    inked += ink ? 1 : 0;
                    ASSERT_EQ(picture.At(left * 2 + k * 24 + x, 27 * 2 + y) == 0, ink) << font << " " << x << "," << y;
                }
            }
        }
        EXPECT_GT(inked, 0);
    }
}

TEST_F(ReduceTest, Refusals)
{
    const std::string reduced = Pixpared(sample, 10, 12);
    const std::string old = dir.Path("old.fnt");
    const std::string oldPng = dir.Path("old.png");
    const Bytes oldBytes = {'o', 'l', 'd'};
    const std::string missingFolder = dir.Path("no-such-folder/out.fnt");
    const std::string missingFolderPng = dir.Path("no-such-folder/out.png");
    const std::string wrongLength = "hanfont: length 8640 does not fit a 16x16 font (11520 bytes expected; --size 9x12 "
                                    "to 16x12 would fit): "
        + reduced;
    // The error line, and for a command line that makes no sense the pointer
    // to the command's help.
    const auto refused = [](const std::string& err, const std::string& helpOf) {
        return err + "\n" + (helpOf.empty() ? "" : TryHelp(helpOf));
    };
    const std::vector<testsupport::Refusal> cases = {
        {{"reduce", sample, "17x4", "-o", old},
            refused("hanfont: invalid size '17x4' (WxH, each from 1 to 16)", "reduce")},
        {{"reduce", sample, "0x4", "-o", old},
            refused("hanfont: invalid size '0x4' (WxH, each from 1 to 16)", "reduce")},
        {{"reduce", sample, "12", "-o", old}, refused("hanfont: invalid size '12' (WxH, each from 1 to 16)", "reduce")},
        {{"reduce", sample, "-o", old}, refused("hanfont: no size given", "reduce")},
        {{"reduce", sample, "12x12"}, refused("hanfont: reduce needs -o OUT", "reduce")},
        {{"reduce", sample, "12x12", "-o", old, "--method", "average"},
            refused("hanfont: invalid method 'average' (auto, merge or decimate)", "reduce")},
        {{"reduce", reduced, "12x12", "-o", old, "--size", "10x12"},
            refused("hanfont: reduce takes no --size", "reduce")},
        {{"reduce", reduced, "12x12", "-o", old}, refused(wrongLength, "")},
        {{"reduce", sample, "12x12", "-o", missingFolder},
            refused("hanfont: cannot create reduced font (No such file or directory): " + missingFolder, "")},
        {{"reduce", sample, "12x12", "-o", "/dev/full", "--method", "decimate"},
            refused("hanfont: cannot write reduced font (No space left on device): /dev/full", "")},
        {{"sizes", sample, "12x12", "9x17"}, refused("hanfont: invalid size '9x17' (WxH, each from 1 to 16)", "sizes")},
        {{"sizes", sample, "--text", "가"}, refused("hanfont: --text needs -o OUT.png", "sizes")},
        {{"sheet", sample, "--report"}, refused("hanfont: sheet takes no --report", "sheet")},
        {{"sheet", sample, "--method", "merge"}, refused("hanfont: sheet takes no --method", "sheet")},
        {{"sizes", sample, "--report"}, refused("hanfont: sizes takes no --report", "sizes")},
        {{"sizes", reduced}, refused(wrongLength, "")},
        {{"sizes", sample, "4x4", "-o", oldPng, "--text", "\xff"}, refused("hanfont: text is not valid UTF-8", "")},
        {{"sizes", sample, "4x4", "-o", missingFolderPng},
            refused("hanfont: cannot create PNG (No such file or directory): " + missingFolderPng, "")},
    };
    WriteFile(old, oldBytes);
    testsupport::ExpectRefusals(
        Hanfont, cases, [&](const testsupport::Refusal&) { EXPECT_EQ(ReadFile(old), oldBytes); });
    EXPECT_FALSE(testsupport::Exists(missingFolder));
}

// The search scores candidates with its own quick counts; they must be the
// counts measured plainly on the runs it chose.
TEST(ReduceSearch, ItsCountsAreThePlainCounts)
{
    const hangul::Font sample = hangul::LoadFont(Sample, std::nullopt);
    for (const hangul::Font& font : {sample, Bold(sample)}) {
        const hangul::Syllables syllables(font);
        for (const hangul::CellSize& size : {hangul::CellSize {12, 12}, hangul::CellSize {6, 9}}) {
            const auto searched = syllables.SearchMerge(size);
            const hangul::Figures measured = syllables.Measure(searched.plan);
            EXPECT_EQ(searched.figures.sharedGlyphs, measured.sharedGlyphs) << size.width << "x" << size.height;
            EXPECT_EQ(searched.figures.fusedGaps, measured.fusedGaps) << size.width << "x" << size.height;
            EXPECT_EQ(measured.lostStrokes, 0);
        }
    }
}

} // namespace
