// SPDX-License-Identifier: MIT
// The auto reduction: runs ORed or kept one index each, chosen by what a
// reader sees.
#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <tuple>

#include "hangul/reduce.hpp"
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
};

// Steepest descent: each step scores every neighbour (over the worker
// threads, each neighbour in its own slot, so the step is the same however
// many threads) and takes the cheapest allowed, the first of equals.
// A pair of cells as a key: its set and jamo.
std::tuple<int, int, int> Key(const CellPair& pair) { return {pair.set, pair.first, pair.second}; }

Scored Descend(const Syllables& syllables, Plan plan, int mostShared)
{
    Scored best {plan, LONG_MAX};
    // No step makes a pair close that the start kept apart: a reader who
    // told ㅇ from ㅁ should still.
    std::set<std::tuple<int, int, int>> close;
    for (const CellPair& pair : syllables.Legible(plan).closePairs) {
        close.insert(Key(pair));
    }
    // The shared glyphs, the costly part, only for a candidate that may
    // still beat the best: they add to the cost.
    const auto cost = [&](const Plan& candidate, const CellShapes::Baseline* near) {
        const Font reduced = Apply(syllables.Source(), candidate);
        const Legibility legibility
            = near ? syllables.Legible(reduced, candidate, *near) : syllables.Legible(reduced, candidate);
        const bool newlyClose = std::any_of(legibility.closePairs.begin(), legibility.closePairs.end(),
            [&close](const CellPair& pair) { return close.count(Key(pair)) == 0; });
        if (newlyClose || AutoCost(legibility, 0) >= best.cost) {
            return LONG_MAX;
        }
        const int shared = syllables.Shared(reduced);
        return shared > mostShared ? LONG_MAX : AutoCost(legibility, shared);
    };
    best.cost = cost(plan, nullptr);
    for (;;) {
        const std::vector<Plan> neighbours = Neighbours(best.plan);
        // Each neighbour differs from the best in one run or border: its
        // cells are measured against the best's, cell by cell.
        const CellShapes::Baseline near = syllables.LegibleCells(best.plan);
        std::vector<long> costs(neighbours.size(), LONG_MAX);
        OnWorkers(neighbours.size(), [&](std::size_t n) { costs[n] = cost(neighbours[n], &near); });
        const auto cheapest = std::min_element(costs.begin(), costs.end());
        if (cheapest == costs.end() || *cheapest >= best.cost) {
            return best;
        }
        best = {neighbours[static_cast<std::size_t>(cheapest - costs.begin())], *cheapest};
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

Plan Syllables::SearchAuto(const Plan& start, int mostShared) const
{
    return Descend(*this, AsAuto(start), mostShared).plan;
}

} // namespace hangul
