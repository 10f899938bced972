// SPDX-License-Identifier: MIT
// The auto reduction: runs ORed or kept one index each, chosen by what a
// reader sees, and the cells that decimation draws whole drawn so.
#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <tuple>

#include "hangul/reduce.hpp"
#include "hangul/reduce_lines.hpp"
#include "hangul/workers.hpp"

namespace hangul {

namespace {

// The weights of AutoCost, chosen by the OCR benchmark (bench/legibility.sh):
// a lost stroke costs the most, as often as it happens; close pairs next.
constexpr long ClosePairWeight = 8;
constexpr long ClosedCounterWeight = 2;
constexpr long FusedStrokeWeight = 1;
constexpr long LostStrokeWeight = 50;
constexpr long SharedGlyphShare = 4; // a shared glyph weighs a quarter

// Every plan that differs from plan in one run of one axis: an ORed run
// keeping one of its indices, or a run keeping another index or none.
std::vector<Plan> Neighbours(const Plan& plan)
{
    std::vector<Plan> out;
    for (Runs Plan::*axis : {&Plan::rows, &Plan::columns}) {
        const Runs& runs = plan.*axis;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (runs[i].first == runs[i].last) {
                continue;
            }
            for (int kept = Span::NoneKept; kept <= runs[i].last; kept = kept < 0 ? runs[i].first : kept + 1) {
                if (kept != runs[i].kept) {
                    out.push_back(plan);
                    (out.back().*axis)[i].kept = kept;
                }
            }
        }
    }
    // The border between two runs moved by one; a kept index that leaves
    // its run is dropped.
    for (Runs Plan::*axis : {&Plan::rows, &Plan::columns}) {
        const Runs& runs = plan.*axis;
        for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
            for (int step : {-1, 1}) {
                Span left = runs[i];
                Span right = runs[i + 1];
                left.last += step;
                right.first += step;
                if (left.last < left.first || right.first > right.last) {
                    continue;
                }
                for (Span* run : {&left, &right}) {
                    if (run->kept != Span::NoneKept && (run->kept < run->first || run->kept > run->last)) {
                        run->kept = Span::NoneKept;
                    }
                    if (run->first == run->last) {
                        run->kept = Span::NoneKept;
                    }
                }
                out.push_back(plan);
                (out.back().*axis)[i] = left;
                (out.back().*axis)[i + 1] = right;
            }
        }
    }
    return out;
}

struct Scored {
    Plan plan;
    long cost = LONG_MAX;
    Legibility legibility;
    int sharedGlyphs = 0;
};

// The close pairs of the start, as keys: set and jamo. No change makes a
// pair of cells with counters close that the start kept apart: a reader who
// told ㅇ from ㅁ should still. Other pairs weigh in AutoCost.
class KeptApart {
public:
    explicit KeptApart(const Legibility& start)
    {
        for (const CellPair& pair : start.closePairs) {
            close_.insert(Key(pair));
        }
    }
    bool Keeps(const Legibility& legibility) const
    {
        return std::none_of(legibility.closePairs.begin(), legibility.closePairs.end(),
            [this](const CellPair& pair) { return Closes(pair); });
    }
    // The cells of the pairs that came close.
    std::vector<int> Closing(const Legibility& legibility) const
    {
        std::vector<int> cells;
        for (const CellPair& pair : legibility.closePairs) {
            if (Closes(pair)) {
                cells.insert(cells.end(), {pair.firstCell, pair.secondCell});
            }
        }
        return cells;
    }

private:
    bool Closes(const CellPair& pair) const { return pair.counters && close_.count(Key(pair)) == 0; }
    static std::tuple<int, int, int> Key(const CellPair& pair) { return {pair.set, pair.first, pair.second}; }
    std::set<std::tuple<int, int, int>> close_;
};

// Steepest descent: each step scores every neighbour (over the worker
// threads, each neighbour in its own slot, so the step is the same however
// many threads) and takes the cheapest allowed, the first of equals. near
// holds the start's cells, and is left holding the best's.
Scored Descend(
    const Syllables& syllables, const Plan& plan, CellShapes::Baseline& near, int mostShared, const KeptApart& apart)
{
    const Legibility& startLegibility = near.Measured();
    Scored best {plan, AutoCost(startLegibility, mostShared), startLegibility, mostShared};
    // Each neighbour differs from the best in one run or border: its cells
    // are measured against the best's, cell by cell.
    for (;;) {
        const std::vector<Plan> neighbours = Neighbours(best.plan);
        std::vector<Scored> scored(neighbours.size());
        OnWorkers(neighbours.size(), [&](std::size_t n) {
            const Plan& candidate = neighbours[n];
            const Font reduced = Apply(syllables.Source(), candidate);
            // Measured only while it may still beat the best; the shared
            // glyphs, the costly part, last: they add to the cost.
            std::optional<Legibility> legibility = syllables.Legible(reduced, candidate, near,
                [&best](const Legibility& counted) { return AutoCost(counted, 0) >= best.cost; });
            if (!legibility || !apart.Keeps(*legibility)) {
                return;
            }
            const int shared = syllables.Shared(reduced);
            if (shared <= mostShared) {
                scored[n] = {candidate, AutoCost(*legibility, shared), std::move(*legibility), shared};
            }
        });
        const auto cheapest = std::min_element(
            scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.cost < b.cost; });
        if (cheapest == scored.end() || cheapest->cost >= best.cost) {
            return best;
        }
        best = std::move(*cheapest);
        near = syllables.LegibleCells(best.plan, &near);
    }
}

// Decimation keeps a cell's strokes two pixels wide and its counters open
// where merging thickens and fills them (the OCR benchmark reads such
// mixed fonts better): the cells that decimation loses no stroke of are
// decimated, but for those of syllables that then share a glyph and of
// pairs with counters that come close, while the font shares more than
// mostShared glyphs or has such a pair.
// best's cells are in bestCells: a plan that differs from it in the cells
// decimated alone is measured in those cells.
Syllables::Chosen DecimateWhole(const Syllables& syllables, const Scored& best, const CellShapes::Baseline& bestCells,
    int mostShared, const KeptApart& apart)
{
    const Font& source = syllables.Source();
    const Plan& plan = best.plan;
    const Plan decimation = DecimationPlan({static_cast<int>(plan.columns.size()), static_cast<int>(plan.rows.size())});
    const lines::LineMap columns(decimation.method, decimation.columns);
    const lines::StrokeCounter strokes(decimation);
    Plan out = plan;
    for (std::size_t c = 0; c < source.cells.size(); ++c) {
        const Rows& cell = source.cells[c];
        const long lost
            = strokes.Lost(cell, syllables.SourceColumns()[c], lines::ReduceGlyph(cell, decimation, columns));
        out.decimatedCells[c] = lost == 0 && cell != Rows {};
    }
    for (;;) {
        const Font reduced = Apply(source, out);
        Legibility legibility = syllables.Legible(reduced, out, bestCells);
        // The syllables (as offsets from the first) whose glyph another has.
        const std::vector<std::size_t> sharing = lines::SharingGlyphs(syllables.Compose(reduced));
        const std::vector<int> closing = apart.Closing(legibility);
        const int shared = static_cast<int>(sharing.size());
        if (shared <= mostShared && closing.empty()) {
            return {out, std::move(legibility), shared};
        }
        const std::bitset<CellCount> before = out.decimatedCells;
        for (const std::size_t syllable : sharing) {
            const SyllableCells& cells = syllables.CellsOfSyllables()[syllable];
            for (const int cell : {cells.initial, cells.vowel, cells.final}) {
                if (cell >= 0) {
                    out.decimatedCells[static_cast<std::size_t>(cell)] = false;
                }
            }
        }
        for (const int cell : closing) {
            out.decimatedCells[static_cast<std::size_t>(cell)] = false;
        }
        if (out.decimatedCells == before) {
            return {plan, best.legibility, best.sharedGlyphs};
        }
    }
}

// A plan of any method as the same reduction in auto's terms.
Plan AsAuto(const Plan& plan)
{
    Plan out {Method::Auto, plan.rows, plan.columns};
    if (plan.method == Method::Decimate) {
        for (Runs* runs : {&out.rows, &out.columns}) {
            for (Span& run : *runs) {
                run.kept = run.first == run.last ? Span::NoneKept : run.last;
            }
        }
    }
    return out;
}

} // namespace

long AutoCost(const Legibility& legibility, int sharedGlyphs)
{
    return ClosePairWeight * static_cast<long>(legibility.closePairs.size())
        + ClosedCounterWeight * legibility.closedCounters + FusedStrokeWeight * legibility.fusedStrokes
        + LostStrokeWeight * legibility.lostStrokes + sharedGlyphs / SharedGlyphShare;
}

Syllables::Chosen Syllables::SearchAuto(const Plan& start, const CellShapes::Baseline& startCells, int mostShared) const
{
    // The same reduction in auto's terms: the same legibility and cells.
    const Plan plan = AsAuto(start);
    const KeptApart apart(startCells.Measured());
    CellShapes::Baseline cells = startCells;
    const Scored best = Descend(*this, plan, cells, mostShared, apart);
    return DecimateWhole(*this, best, cells, mostShared, apart);
}

} // namespace hangul
