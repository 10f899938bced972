// SPDX-License-Identifier: MIT
// Decimation and merging of cells, and the choice between them.
#include "hangul/reduce.hpp"

#include "hangul/reduce_lines.hpp"

namespace hangul {

using namespace lines;

bool operator==(const Span& a, const Span& b) { return a.first == b.first && a.last == b.last; }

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
    return out;
}

Reduction Reduce(const Syllables& syllables, const CellSize& size, Method method)
{
    Reduction reduction {DecimationPlan(size), {}, {}, false};
    reduction.decimation = syllables.Measure(reduction.plan);
    reduction.figures = reduction.decimation;
    if (method == Method::Decimate) {
        return reduction;
    }
    const Plan merge = syllables.SearchMerge(size).plan;
    const Figures figures = syllables.Measure(merge);
    if (figures.sharedGlyphs > reduction.decimation.sharedGlyphs) {
        reduction.fellBack = true;
        return reduction;
    }
    reduction.plan = merge;
    reduction.figures = figures;
    return reduction;
}

} // namespace hangul
