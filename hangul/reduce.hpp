// SPDX-License-Identifier: MIT
// Reducing a font's 16 x 16 cells to W x H, by decimation (keeping evenly
// spread rows and columns) or by merging (ORing runs of adjacent rows and
// columns, the runs chosen for the font), and the figures that tell how well
// the composed syllables survive it.
#ifndef HANGUL_REDUCE_HPP
#define HANGUL_REDUCE_HPP

#include <bitset>
#include <optional>
#include <vector>

#include "hangul/font.hpp"
#include "hangul/layout.hpp"
#include "hangul/legibility.hpp"

namespace hangul {

// Source rows or columns first to last, both included; in a plan of
// Method::Auto a run may keep one of its indices instead of ORing them all.
struct Span {
    int first;
    int last;
    int kept = NoneKept;
    static constexpr int NoneKept = -1;
};
bool operator==(const Span& a, const Span& b);

// Output index i is drawn from runs[i]; the runs cover 0-15 in order.
using Runs = std::vector<Span>;

enum class Method { Merge, Decimate, Auto };

// Merge ORs each run; decimation keeps the last index of each run, and its
// runs are the ones that end at the kept indices; auto ORs each run or keeps
// its kept index, run by run.
struct Plan {
    Method method;
    Runs rows;
    Runs columns;
    // Auto only: cells reduced as decimation reduces them instead.
    std::bitset<CellCount> decimatedCells {};
};

// Decimation keeps index k of 16 for a target of n exactly when
// floor((k + 1) n / 16) > floor(k n / 16).
Runs DecimationRuns(int n);
Plan DecimationPlan(const CellSize& size);

// The font's cells reduced by the plan, at the plan's size.
Font Apply(const Font& font, const Plan& plan);

// Over the 11,172 composed syllables. Every source row and column of a
// syllable is a line; each source index has an image, the output index of
// the run it lies in, and the output line of a source line is the output row
// (or column) at its image.
// - shared glyphs: syllables whose reduced glyph equals another syllable's.
// - a lost stroke: a run of ink in a line whose images hold no ink in the
//   output line (merging never loses one: every ink pixel is ORed in).
// - a fused gap: a run of background between two ink pixels of a line with
//   no background pixel in the output line strictly between the images of
//   those two ink pixels.
struct Figures {
    int sharedGlyphs = 0;
    long fusedGaps = 0;
    long lostStrokes = 0;
};

// The syllables of a full-size font, each composed once, and what is
// measured and searched over them.
class Syllables {
public:
    explicit Syllables(const Font& font);

    Figures Measure(const Plan& plan) const;
    // Measure's lost strokes and fused gaps alone.
    Figures Strokes(const Plan& plan) const;
    // The shared glyphs of the font itself, as every full-size plan has.
    int SharedAtFullSize() const;
    // The syllables composed of the font's cells reduced, and the cells of
    // each syllable, found once.
    std::vector<Rows> Compose(const Font& reduced) const;
    const std::vector<SyllableCells>& CellsOfSyllables() const { return cells_; }
    // Of the font's cells reduced by plan: the shared glyphs, and how they read.
    int Shared(const Font& reduced) const;
    Legibility Legible(const Plan& plan) const { return shapes_.Measure(plan); }
    Legibility Legible(const Font& reduced, const Plan& plan) const { return shapes_.Measure(reduced, plan); }
    Legibility Legible(const Font& reduced, const Plan& plan, const CellShapes::Baseline& base) const
    {
        return shapes_.Measure(reduced, plan, base);
    }
    std::optional<Legibility> Legible(const Font& reduced, const Plan& plan, const CellShapes::Baseline& base,
        const CellShapes::Hopeless& hopeless) const
    {
        return shapes_.Measure(reduced, plan, base, hopeless);
    }
    CellShapes::Baseline LegibleCells(const Plan& plan, const CellShapes::Baseline* base = nullptr) const
    {
        return shapes_.MeasureCells(plan, base);
    }
    const Font& Source() const { return shapes_.Source(); }
    const std::vector<Rows>& SourceColumns() const { return shapes_.Columns(); }

    // The merge runs with the fewest shared glyphs that a coordinate search
    // finds (all row runs for fixed column runs, then all column runs for
    // fixed row runs, until neither changes, starting from decimation's
    // runs); ties go to fewer fused gaps, then to even runs (the smaller sum
    // of squared run lengths), then to the shorter leading runs.
    // Its figures are the search's own counts (it loses no strokes).
    struct Searched {
        Plan plan;
        Figures figures;
    };
    Searched SearchMerge(const CellSize& size) const;
    // One step of that search: the best count merge runs along axis for the
    // other axis's runs fixed, with the shared glyphs and fused gaps of the
    // plan they make.
    enum class Axis { Rows, Columns };
    Searched SearchAxis(Axis axis, const Runs& fixed, int count) const;

    // From start's runs, each run ORed or one of its indices kept, and the
    // borders between runs moved, one run or border at a time while that
    // lowers AutoCost, shares no more than mostShared glyphs and makes no
    // pair of cells with counters close that start kept apart; then the
    // cells that decimation loses no stroke of decimated, where that keeps
    // to the same two limits. startCells is LegibleCells(start) and
    // mostShared start's shared glyphs, both measured already. The plan
    // comes with its legibility and shared glyphs, which the search measured.
    struct Chosen {
        Plan plan;
        Legibility legibility;
        int sharedGlyphs = 0;
    };
    Chosen SearchAuto(const Plan& start, const CellShapes::Baseline& startCells, int mostShared) const;

    const std::vector<Rows>& Glyphs() const { return glyphs_; }

private:
    Figures Count(const Plan& plan, bool countShared) const;

    CellShapes shapes_;
    std::vector<SyllableCells> cells_;
    std::vector<Rows> glyphs_;
    std::vector<Rows> transposed_; // row c holds source column c, row 0 at bit 15
};

// What a reduction reads like, the less the worse: a weighted sum of its
// close pairs, closed counters, fused and lost strokes (in the cells) and
// shared glyphs.
long AutoCost(const Legibility& legibility, int sharedGlyphs);

struct Outcome {
    Plan plan;
    Figures figures;
    Legibility legibility;
};

struct Reduction {
    Plan plan;
    Figures figures;
    Legibility legibility;
    Outcome decimation;
    std::optional<Outcome> merge; // the searched merge, for merge and auto
    // A merge whose best runs share more glyphs than decimation does gives
    // way to decimation.
    bool fellBack = false;
};

Reduction Reduce(const Syllables& syllables, const CellSize& size, Method method);
// The plan Reduce chooses, measuring only what the choice needs.
Plan ChosenPlan(const Syllables& syllables, const CellSize& size, Method method);

} // namespace hangul

#endif
