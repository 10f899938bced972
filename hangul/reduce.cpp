// SPDX-License-Identifier: MIT
// Decimation and merging of cells, and the choice between them.
#include "hangul/reduce.hpp"

#include <algorithm>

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

namespace {

// Whether two plans reduce every cell alike: the same runs, each drawn from
// the same source indices, whatever the methods' names for them, and the
// same cells decimated.
bool SameReduction(const Plan& a, const Plan& b)
{
    const auto same = [&a, &b](const Runs& x, const Runs& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [&a, &b](const Span& p, const Span& q) {
            return p.first == q.first && p.last == q.last && SourcesOf(a.method, p) == SourcesOf(b.method, q);
        });
    };
    return same(a.rows, b.rows) && same(a.columns, b.columns) && a.decimatedCells == b.decimatedCells;
}

} // namespace

Reduction Reduce(const Syllables& syllables, const CellSize& size, Method method)
{
    Reduction reduction;
    const auto choose = [&reduction](const Outcome& chosen) {
        reduction.plan = chosen.plan;
        reduction.figures = chosen.figures;
        reduction.legibility = chosen.legibility;
    };
    if (IsFullSize(size)) {
        // Every method keeps every row and column: nothing to search, and the
        // cells are the source's, so nothing is lost, fused, closed or close.
        const Figures unchanged {syllables.SharedAtFullSize(), 0, 0};
        reduction.decimation = {DecimationPlan(size), unchanged, {}};
        choose(reduction.decimation);
        reduction.plan.method = method;
        if (method != Method::Decimate) {
            reduction.merge = reduction.decimation;
            reduction.merge->plan.method = Method::Merge;
        }
        return reduction;
    }
    // Each distinct reduction is measured once.
    std::vector<const Outcome*> measured;
    const auto outcome = [&syllables, &measured](const Plan& plan, std::optional<Figures> known = std::nullopt) {
        for (const Outcome* seen : measured) {
            if (SameReduction(seen->plan, plan)) {
                return Outcome {plan, seen->figures, seen->legibility};
            }
        }
        return Outcome {plan, known ? *known : syllables.Measure(plan), syllables.Legible(plan)};
    };
    reduction.decimation = outcome(DecimationPlan(size));
    measured.push_back(&reduction.decimation);
    choose(reduction.decimation);
    if (method == Method::Decimate) {
        return reduction;
    }
    // The search counts its own figures exactly (a merge loses no stroke).
    const Syllables::Searched searched = syllables.SearchMerge(size);
    reduction.merge = outcome(searched.plan, searched.figures);
    measured.push_back(&*reduction.merge);
    const int mostShared = reduction.decimation.figures.sharedGlyphs;
    reduction.fellBack = reduction.merge->figures.sharedGlyphs > mostShared;
    if (method == Method::Merge) {
        choose(reduction.fellBack ? reduction.decimation : *reduction.merge);
        return reduction;
    }
    // Auto starts from the better of the two and shares no more glyphs.
    const Outcome& start = reduction.fellBack ? reduction.decimation : *reduction.merge;
    choose(outcome(syllables.SearchAuto(start.plan, start.legibility, start.figures.sharedGlyphs)));
    return reduction;
}

} // namespace hangul
