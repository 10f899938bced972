// SPDX-License-Identifier: MIT
// The shortcuts the reductions take must give the figures measured in full:
// a candidate measured only in the cells it changes, a full-size reduction
// measured by what it is, and sizes made side by side on many threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hangul/font.hpp"
#include "hangul/layout.hpp"
#include "hangul/legibility.hpp"
#include "hangul/reduce.hpp"
#include "support.hpp"
#include "support_reduce.hpp"

using testsupport::Bold;
using testsupport::Hanfont;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::Sample;
using testsupport::ScratchDir;

namespace {

void ExpectSameLegibility(const hangul::Legibility& got, const hangul::Legibility& full, const std::string& what)
{
    EXPECT_EQ(got.closedCounters, full.closedCounters) << what;
    EXPECT_EQ(got.fusedStrokes, full.fusedStrokes) << what;
    EXPECT_EQ(got.lostStrokes, full.lostStrokes) << what;
    ASSERT_EQ(got.closePairs.size(), full.closePairs.size()) << what;
    for (std::size_t i = 0; i < full.closePairs.size(); ++i) {
        const hangul::CellPair& a = got.closePairs[i];
        const hangul::CellPair& b = full.closePairs[i];
        EXPECT_TRUE(a.set == b.set && a.first == b.first && a.second == b.second && a.apart == b.apart
            && a.counters == b.counters && a.firstCell == b.firstCell && a.secondCell == b.secondCell)
            << what << ": close pair " << i;
    }
}

std::string RunsText(const hangul::Runs& runs)
{
    std::string text;
    for (const hangul::Span& run : runs) {
        text += " " + std::to_string(run.first) + "-" + std::to_string(run.last) + ":" + std::to_string(run.kept);
    }
    return text;
}

// From a plan, plans that differ in one run (a kept index taken or dropped)
// or one border (moved by one, which moves a source index to the next run).
std::vector<hangul::Plan> OneChangeAway(const hangul::Plan& plan)
{
    std::vector<hangul::Plan> out;
    for (hangul::Runs hangul::Plan::*axis : {&hangul::Plan::rows, &hangul::Plan::columns}) {
        const hangul::Runs& runs = plan.*axis;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (runs[i].first == runs[i].last) {
                continue;
            }
            for (int kept : {hangul::Span::NoneKept, runs[i].first, runs[i].last}) {
                out.push_back(plan);
                (out.back().*axis)[i].kept = kept;
            }
        }
        for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
            if (runs[i + 1].first < runs[i + 1].last) {
                out.push_back(plan);
                ++(out.back().*axis)[i].last;
                ++(out.back().*axis)[i + 1].first;
                (out.back().*axis)[i + 1].kept = hangul::Span::NoneKept;
            }
        }
    }
    return out;
}

// The cells a candidate shares with its base, their pixels, whether they
// are decimated and the output index of their ink alike, are taken from the
// base; every other figure is measured again. Over the sample and its bold variant, from decimation's
// and from merge's runs at two sizes, in every kind of change.
TEST(ReduceShortcuts, ACandidateMeasuredAgainstItsBaseIsMeasuredInFull)
{
    const hangul::Font sample = hangul::LoadFont(Sample, std::nullopt);
    for (const hangul::Font& font : {sample, Bold(sample)}) {
        const hangul::CellShapes shapes(font);
        for (const hangul::CellSize& size : {hangul::CellSize {10, 12}, hangul::CellSize {12, 12}}) {
            hangul::Plan decimated = hangul::DecimationPlan(size);
            decimated.method = hangul::Method::Auto;
            hangul::Plan merged = decimated;
            for (hangul::Runs* runs : {&decimated.rows, &decimated.columns}) {
                for (hangul::Span& run : *runs) {
                    run.kept = run.first == run.last ? hangul::Span::NoneKept : run.last;
                }
            }
            for (const hangul::Plan& start : {decimated, merged}) {
                const hangul::CellShapes::Baseline base = shapes.MeasureCells(start);
                std::vector<hangul::Plan> candidates = OneChangeAway(start);
                ASSERT_GT(candidates.size(), 20U);
                // Every other one with every third cell decimated, as auto
                // may decimate cells.
                for (std::size_t n = 0; n < candidates.size(); n += 2) {
                    for (std::size_t c = 0; c < hangul::CellCount; c += 3) {
                        candidates[n].decimatedCells[c] = true;
                    }
                }
                for (const hangul::Plan& candidate : candidates) {
                    const hangul::Font reduced = hangul::Apply(font, candidate);
                    ExpectSameLegibility(shapes.Measure(reduced, candidate, base), shapes.Measure(reduced, candidate),
                        "rows" + RunsText(candidate.rows) + " columns" + RunsText(candidate.columns));
                }
                // And the base against itself.
                ExpectSameLegibility(
                    shapes.Measure(hangul::Apply(font, start), start, base), shapes.Measure(start), "the base");
            }
        }
    }
}

// At full size every method keeps the font as it is: the figures are those
// of measuring it, shared glyphs included (here ㄱ drawn as ㄲ in every
// initial set, so syllables share).
TEST(ReduceShortcuts, FullSizeHasTheFiguresOfTheFontItself)
{
    hangul::Font font = hangul::LoadFont(Sample, std::nullopt);
    for (int set = 0; set < hangul::InitialGroup.sets; ++set) {
        const int base = hangul::FirstCellOfSet(hangul::InitialGroup, set);
        font.cells[static_cast<std::size_t>(base + 1)] = font.cells[static_cast<std::size_t>(base + 2)];
    }
    const hangul::Syllables syllables(font);
    const hangul::Plan identity = hangul::DecimationPlan({16, 16});
    const hangul::Figures measured = syllables.Measure(identity);
    ASSERT_GT(measured.sharedGlyphs, 0);
    for (hangul::Method method : {hangul::Method::Decimate, hangul::Method::Merge, hangul::Method::Auto}) {
        const hangul::Reduction reduction = hangul::Reduce(syllables, {16, 16}, method);
        EXPECT_EQ(reduction.figures.sharedGlyphs, measured.sharedGlyphs);
        EXPECT_EQ(reduction.figures.fusedGaps, measured.fusedGaps);
        EXPECT_EQ(reduction.figures.lostStrokes, measured.lostStrokes);
        ExpectSameLegibility(reduction.legibility, syllables.Legible(identity), "16x16");
        EXPECT_EQ(reduction.plan.method, method);
        EXPECT_EQ(reduction.merge.has_value(), method != hangul::Method::Decimate);
    }
}

// sizes makes its sizes side by side: one processor or all of them, the
// same table and the same picture.
TEST(ReduceShortcuts, SizesSameOnOneProcessor)
{
    if (testsupport::OnWindows || std::system("taskset -c 0 true > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "needs taskset (util-linux)";
    }
    ScratchDir dir;
    const std::string all = dir.Path("all.png");
    const std::string one = dir.Path("one.png");
    const std::vector<std::string> sizes {"16x16", "14x14", "12x12"};
    std::vector<std::string> wideArgs {"sizes", Sample};
    std::vector<std::string> narrowArgs {"-c", "0", Hanfont, "sizes", Sample};
    wideArgs.insert(wideArgs.end(), sizes.begin(), sizes.end());
    narrowArgs.insert(narrowArgs.end(), sizes.begin(), sizes.end());
    wideArgs.insert(wideArgs.end(), {"-o", all});
    narrowArgs.insert(narrowArgs.end(), {"-o", one});
    const auto wide = RunProgram(Hanfont, wideArgs);
    const auto narrow = RunProgram("/usr/bin/taskset", narrowArgs);
    ASSERT_EQ(wide.status, 0) << wide.err;
    ASSERT_EQ(narrow.status, 0) << narrow.err;
    EXPECT_EQ(wide.out, narrow.out);
    EXPECT_EQ(ReadFile(all), ReadFile(one));
}

} // namespace
