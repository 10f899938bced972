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

// Reduce, measuring all its figures or, with figures false, only what the
// choice of plan needs: decimation's shared glyphs and the legibility of
// auto's start.
Reduction Choose(const Syllables& syllables, const CellSize& size, Method method, bool figures)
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
        const Figures unchanged {figures ? syllables.SharedAtFullSize() : 0, 0, 0};
        reduction.decimation = {DecimationPlan(size), unchanged, {}};
        choose(reduction.decimation);
        reduction.plan.method = method;
        if (method != Method::Decimate) {
            reduction.merge = reduction.decimation;
            reduction.merge->plan.method = Method::Merge;
        }
        return reduction;
    }
    Outcome& decimation = reduction.decimation;
    decimation.plan = DecimationPlan(size);
    if (method == Method::Decimate && !figures) {
        reduction.plan = decimation.plan;
        return reduction;
    }
    // Each distinct reduction's cells are measured once, when needed.
    std::optional<CellShapes::Baseline> decimationCells;
    std::optional<CellShapes::Baseline> mergeCells;
    const auto cellsOf = [&syllables](const Plan& plan, std::optional<CellShapes::Baseline>& cells) {
        if (!cells) {
            cells = syllables.LegibleCells(plan);
        }
        return cells->Measured();
    };
    if (figures) {
        decimation.figures = syllables.Measure(decimation.plan);
        decimation.legibility = cellsOf(decimation.plan, decimationCells);
    } else {
        decimation.figures.sharedGlyphs = syllables.Shared(Apply(syllables.Source(), decimation.plan));
    }
    choose(decimation);
    if (method == Method::Decimate) {
        return reduction;
    }
    // The search counts its own figures exactly (a merge loses no stroke).
    const Syllables::Searched searched = syllables.SearchMerge(size);
    const bool mergeDecimates = SameReduction(searched.plan, decimation.plan);
    reduction.merge = mergeDecimates ? Outcome {searched.plan, decimation.figures, decimation.legibility}
                                     : Outcome {searched.plan, searched.figures, {}};
    Outcome& merge = *reduction.merge;
    if (figures && !mergeDecimates) {
        merge.legibility = cellsOf(merge.plan, mergeCells);
    }
    reduction.fellBack = merge.figures.sharedGlyphs > decimation.figures.sharedGlyphs;
    if (method == Method::Merge) {
        choose(reduction.fellBack ? decimation : merge);
        return reduction;
    }
    // Auto starts from the better of the two and shares no more glyphs.
    const bool fromDecimation = reduction.fellBack || mergeDecimates;
    const Outcome& start = reduction.fellBack ? decimation : merge;
    std::optional<CellShapes::Baseline>& startCells = fromDecimation ? decimationCells : mergeCells;
    cellsOf(fromDecimation ? decimation.plan : merge.plan, startCells);
    Syllables::Chosen chosen = syllables.SearchAuto(start.plan, *startCells, start.figures.sharedGlyphs);
    reduction.plan = std::move(chosen.plan);
    reduction.legibility = std::move(chosen.legibility);
    // A reduction measured already keeps its figures.
    for (const Outcome* seen : {&decimation, &merge}) {
        if (SameReduction(seen->plan, reduction.plan)) {
            reduction.figures = seen->figures;
            return reduction;
        }
    }
    if (figures) {
        reduction.figures = syllables.Strokes(reduction.plan);
    }
    reduction.figures.sharedGlyphs = chosen.sharedGlyphs;
    return reduction;
}

} // namespace

Reduction Reduce(const Syllables& syllables, const CellSize& size, Method method)
{
    return Choose(syllables, size, method, true);
}

Plan ChosenPlan(const Syllables& syllables, const CellSize& size, Method method)
{
    return Choose(syllables, size, method, false).plan;
}

} // namespace hangul
