// SPDX-License-Identifier: MIT
// A step of the merge search walks only part of the run sets of an axis and
// cuts the rest by bounds on the glyphs they must share. No run set it cut
// may share fewer than the one it chose: here every run set of the axis,
// with the other axis fixed, is counted plainly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hangul/font.hpp"
#include "hangul/layout.hpp"
#include "hangul/reduce.hpp"
#include "support.hpp"
#include "support_reduce.hpp"

namespace {

// Every way to cut 16 lines into count runs of consecutive lines.
void AllRunSets(int count, int first, hangul::Runs& runs, std::vector<hangul::Runs>& out)
{
    const int left = count - static_cast<int>(runs.size());
    if (left == 0) {
        if (first == hangul::CellSide) {
            out.push_back(runs);
        }
        return;
    }
    for (int last = first; last <= hangul::CellSide - left; ++last) {
        runs.push_back({first, last});
        AllRunSets(count, last + 1, runs, out);
        runs.pop_back();
    }
}

std::string RunsText(const hangul::Runs& runs)
{
    std::string text;
    for (const hangul::Span& run : runs) {
        text += " " + std::to_string(run.first) + "-" + std::to_string(run.last);
    }
    return text;
}

TEST(ReduceOptimum, NoRunSetOfAnAxisSharesFewerGlyphsThanTheOneSearched)
{
    const hangul::Font sample = hangul::LoadFont(testsupport::Sample, std::nullopt);
    using Axis = hangul::Syllables::Axis;
    // Six runs of up to eleven lines, the other axis as decimation's or as
    // the search's first step leaves it: on these fonts the walks reach
    // levels where the runs left are as few as the undecided lines need,
    // and bound those levels so.
    struct Case {
        const char* name;
        hangul::Font font;
        int count;
    };
    for (const Case& c :
        {Case {"bold", testsupport::Bold(sample), 6}, Case {"random", testsupport::RandomFont(16), 6}}) {
        const hangul::Syllables syllables(c.font);
        std::vector<hangul::Runs> runSets;
        hangul::Runs runs;
        AllRunSets(c.count, 0, runs, runSets);
        const hangul::Runs decimation = hangul::DecimationRuns(c.count);
        const hangul::Syllables::Searched firstStep = syllables.SearchAxis(Axis::Rows, decimation, c.count);
        for (const auto& [axis, fixed] :
            {std::pair {Axis::Rows, decimation}, std::pair {Axis::Columns, firstStep.plan.rows}}) {
            const hangul::Syllables::Searched searched = syllables.SearchAxis(axis, fixed, c.count);
            const bool rows = axis == Axis::Rows;
            const std::string what = std::string(c.name) + (rows ? " rows" : " columns");
            ASSERT_EQ(rows ? searched.plan.columns : searched.plan.rows, fixed) << what;
            const int chosen = searched.figures.sharedGlyphs;
            ASSERT_EQ(syllables.Shared(hangul::Apply(c.font, searched.plan)), chosen) << what;
            int fewest = chosen;
            hangul::Runs fewestRuns;
            for (const hangul::Runs& candidate : runSets) {
                hangul::Plan plan = searched.plan;
                (rows ? plan.rows : plan.columns) = candidate;
                const int shared = syllables.Shared(hangul::Apply(c.font, plan));
                if (shared < fewest) {
                    fewest = shared;
                    fewestRuns = candidate;
                }
            }
            EXPECT_EQ(fewest, chosen) << what << ": chosen"
                                      << RunsText(rows ? searched.plan.rows : searched.plan.columns) << ", fewer with"
                                      << RunsText(fewestRuns);
        }
    }
}

} // namespace
