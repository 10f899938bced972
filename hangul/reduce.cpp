// SPDX-License-Identifier: MIT
// Decimation and merging of cells, and the choice between them.
#include "hangul/reduce.hpp"

#include "hangul/reduce_lines.hpp"

namespace hangul {

using namespace lines;

bool operator==(const Span& a, const Span& b) { return a.first == b.first && a.last == b.last && a.kept == b.kept; }

Runs DecimationRuns(int n)
{
    Runs runs;
    int first = 0;
    for (int k = 0; k < CellSide; ++k) {
        if ((k + 1) * n / CellSide > k * n / CellSide) {
            runs.push_back({first, k});
            first = k + 1;
        }
    }
    return runs;
}

Plan DecimationPlan(const CellSize& size)
{
    return {Method::Decimate, DecimationRuns(size.height), DecimationRuns(size.width)};
}

Font Apply(const Font& font, const Plan& plan)
{
    Font out;
    out.size = {static_cast<int>(plan.columns.size()), static_cast<int>(plan.rows.size())};
    const LineMap columns(plan.method, plan.columns);
    for (std::size_t c = 0; c < font.cells.size(); ++c) {
        out.cells[c] = ReduceGlyph(font.cells[c], plan, columns);
    }
    if (plan.decimatedCells.any()) {
        const Plan decimation = DecimationPlan(out.size);
        const LineMap decimatedColumns(decimation.method, decimation.columns);
        for (std::size_t c = 0; c < font.cells.size(); ++c) {
            if (plan.decimatedCells[c]) {
                out.cells[c] = ReduceGlyph(font.cells[c], decimation, decimatedColumns);
            }
        }
    }
    return out;
}

Reduction Reduce(const Syllables& syllables, const CellSize& size, Method method)
{
    const auto outcome = [&syllables](const Plan& plan) {
        return Outcome {plan, syllables.Measure(plan), syllables.Legible(plan)};
    };
    Reduction reduction;
    reduction.decimation = outcome(DecimationPlan(size));
    const auto choose = [&reduction](const Outcome& chosen) {
        reduction.plan = chosen.plan;
        reduction.figures = chosen.figures;
        reduction.legibility = chosen.legibility;
    };
    choose(reduction.decimation);
    if (method == Method::Decimate) {
        return reduction;
    }
    if (IsFullSize(size)) {
        // Every method keeps every row and column: nothing to search.
        reduction.merge = reduction.decimation;
        reduction.merge->plan.method = Method::Merge;
        reduction.plan.method = method;
        return reduction;
    }
    reduction.merge = outcome(syllables.SearchMerge(size).plan);
    const int mostShared = reduction.decimation.figures.sharedGlyphs;
    reduction.fellBack = reduction.merge->figures.sharedGlyphs > mostShared;
    if (method == Method::Merge) {
        choose(reduction.fellBack ? reduction.decimation : *reduction.merge);
        return reduction;
    }
    // Auto starts from the better of the two and shares no more glyphs.
    const Outcome& start = reduction.fellBack ? reduction.decimation : *reduction.merge;
    choose(outcome(syllables.SearchAuto(start.plan, start.figures.sharedGlyphs)));
    return reduction;
}

} // namespace hangul
