// SPDX-License-Identifier: MIT
// The figures of a reduction over the composed syllables.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "hangul/reduce.hpp"
#include "hangul/reduce_lines.hpp"
#include "hangul/workers.hpp"

namespace hangul {

using namespace lines;

namespace {

// The output index of each source index.
std::array<int, CellSide> Images(const Runs& runs)
{
    std::array<int, CellSide> images {};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        for (int k = runs[i].first; k <= runs[i].last; ++k) {
            images[static_cast<std::size_t>(k)] = static_cast<int>(i);
        }
    }
    return images;
}

// Counts the lost strokes and fused gaps of one source line against its
// output line, as Figures defines them, a run of ink at a time.
inline void CountLine(Line source, Line output, const std::array<int, CellSide>& images, long& lost, long& fused)
{
    constexpr int WordBits = 32;
    int lastInk = -1;
    for (unsigned rest = source; rest != 0;) {
        // Index 0 is bit 15: the first ink left is the highest bit left.
        const int first = __builtin_clz(rest) - (WordBits - CellSide);
        const unsigned fromFirst = rest << (first + WordBits - CellSide);
        const int last = first + __builtin_clz(~fromFirst) - 1;
        rest &= ~static_cast<unsigned>(SpanMask(first, last));
        const int from = images[static_cast<std::size_t>(first)];
        if ((output & SpanMask(from, images[static_cast<std::size_t>(last)])) == 0) {
            ++lost;
        }
        if (lastInk >= 0) {
            const int left = images[static_cast<std::size_t>(lastInk)];
            if (from - left < 2 || (~output & SpanMask(left + 1, from - 1)) == 0) {
                ++fused;
            }
        }
        lastInk = last;
    }
}

// The map of an output line back to the source pixels whose images it
// inks: source pixel k takes output pixel images[k].
LineMap PullBack(const std::array<int, CellSide>& images)
{
    Runs each;
    for (const int image : images) {
        each.push_back({image, image});
    }
    return LineMap(Method::Merge, each);
}

// The ink runs of source that meet no ink of back, its output line pulled
// back to source pixels. A run's images are the output pixels from its
// first's to its last's, so it is lost as CountLine counts it exactly when
// none of its own pixels meets back; adding a run's pixels that do to it
// carries past its end just when there is one.
inline long LostIn(Line source, Line back)
{
    const unsigned ink = source;
    return Popcount(RunStarts(ink)) - Popcount((ink + (ink & back)) & ~ink);
}

} // namespace

namespace {

std::uint64_t Digest(const Rows& glyph)
{
    std::uint64_t digest = 0;
    for (std::uint16_t row : glyph) {
        digest = (digest ^ row) * 0x100000001B3ULL;
        digest ^= digest >> 29;
    }
    return digest;
}

} // namespace

// A table of slots keyed by digest, each the first glyph of its kind:
// glyphs are compared only where their digests' slots meet.
std::vector<std::size_t> lines::SharingGlyphs(const std::vector<Rows>& glyphs)
{
    constexpr std::uint32_t Empty = 0; // a slot holds its glyph's index + 1
    std::size_t slots = 1;
    while (slots < 2 * glyphs.size()) {
        slots <<= 1;
    }
    std::vector<std::uint32_t> firsts(slots, Empty);
    std::vector<char> shares(glyphs.size(), 0);
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        std::size_t slot = Digest(glyphs[g]) & (slots - 1);
        while (firsts[slot] != Empty && glyphs[firsts[slot] - 1] != glyphs[g]) {
            slot = (slot + 1) & (slots - 1);
        }
        if (firsts[slot] == Empty) {
            firsts[slot] = static_cast<std::uint32_t>(g + 1);
        } else {
            shares[firsts[slot] - 1] = 1;
            shares[g] = 1;
        }
    }
    std::vector<std::size_t> sharing;
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        if (shares[g] != 0) {
            sharing.push_back(g);
        }
    }
    return sharing;
}

int lines::CountShared(const std::vector<Rows>& glyphs) { return static_cast<int>(SharingGlyphs(glyphs).size()); }

StrokeCounter::StrokeCounter(const Plan& plan)
    : rowImages_(Images(plan.rows))
    , columnImages_(Images(plan.columns))
    , rowsBack_(PullBack(columnImages_))
    , columnsBack_(PullBack(rowImages_))
{
}

long StrokeCounter::Lost(const Rows& glyph, const Rows& transposed, const Rows& out) const
{
    const Rows outColumns = Transpose(out);
    long lost = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(CellSide); ++i) {
        lost += LostIn(glyph[i], rowsBack_(out[static_cast<std::size_t>(rowImages_[i])]));
        lost += LostIn(transposed[i], columnsBack_(outColumns[static_cast<std::size_t>(columnImages_[i])]));
    }
    return lost;
}

void StrokeCounter::Count(
    const Rows& glyph, const Rows& transposed, const Rows& out, const Rows& outColumns, Figures& figures) const
{
    long lost = 0;
    long fused = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(CellSide); ++i) {
        CountLine(glyph[i], out[static_cast<std::size_t>(rowImages_[i])], columnImages_, lost, fused);
        CountLine(transposed[i], outColumns[static_cast<std::size_t>(columnImages_[i])], rowImages_, lost, fused);
    }
    figures.lostStrokes += lost;
    figures.fusedGaps += fused;
}

StrokeCounter::Alone StrokeCounter::CountAlone(const Rows& cell, const Rows& transposed, const Rows& out) const
{
    Alone alone {out, Transpose(out), {}, {}, {}};
    const auto line = [&alone](std::size_t l, Line source, Line output, const std::array<int, CellSide>& along) {
        constexpr int WordBits = 32;
        if (source != 0) {
            const int first = __builtin_clz(source) - (WordBits - CellSide);
            const int last = CellSide - 1 - __builtin_ctz(source);
            alone.spans[l] = SpanMask(along[static_cast<std::size_t>(first)], along[static_cast<std::size_t>(last)]);
        }
        long lost = 0;
        long fused = 0;
        CountLine(source, output, along, lost, fused);
        alone.lost[l] = static_cast<std::uint8_t>(lost);
        alone.fused[l] = static_cast<std::uint8_t>(fused);
    };
    for (std::size_t i = 0; i < static_cast<std::size_t>(CellSide); ++i) {
        line(i, cell[i], out[static_cast<std::size_t>(rowImages_[i])], columnImages_);
        line(CellSide + i, transposed[i], alone.outColumns[static_cast<std::size_t>(columnImages_[i])], rowImages_);
    }
    return alone;
}

void StrokeCounter::Count(const Rows& cell, const Rows& transposed, const Rows& out, const Rows& outColumns,
    const Alone& alone, Figures& figures) const
{
    long lost = 0;
    long fused = 0;
    const auto line = [&](std::size_t l, Line source, Line output, Line own, const std::array<int, CellSide>& along) {
        if (((output ^ own) & alone.spans[l]) == 0) {
            lost += alone.lost[l];
            fused += alone.fused[l];
        } else {
            CountLine(source, output, along, lost, fused);
        }
    };
    for (std::size_t i = 0; i < static_cast<std::size_t>(CellSide); ++i) {
        const auto row = static_cast<std::size_t>(rowImages_[i]);
        line(i, cell[i], out[row], alone.out[row], columnImages_);
        const auto column = static_cast<std::size_t>(columnImages_[i]);
        line(CellSide + i, transposed[i], outColumns[column], alone.outColumns[column], rowImages_);
    }
    figures.lostStrokes += lost;
    figures.fusedGaps += fused;
}

Syllables::Syllables(const Font& font)
    : shapes_(font)
{
    cells_.reserve(SyllableCount);
    for (char32_t codePoint = FirstSyllable; codePoint <= LastSyllable; ++codePoint) {
        cells_.push_back(CellsOf(*Decompose(codePoint)));
    }
    glyphs_ = Compose(font);
    // A glyph's columns are the OR of its cells' columns.
    Font columns = font;
    std::copy(SourceColumns().begin(), SourceColumns().end(), columns.cells.begin());
    transposed_ = Compose(columns);
}

std::vector<Rows> Syllables::Compose(const Font& reduced) const
{
    std::vector<Rows> composed;
    composed.reserve(cells_.size());
    for (const SyllableCells& cells : cells_) {
        composed.push_back(ComposedGlyph(reduced, cells));
    }
    return composed;
}

namespace {

// The lost strokes and fused gaps over the syllables, count(s, figures)
// adding syllable s's: in slices over the threads, each slice into its own
// figures.
template <class Count> Figures InSlices(const Count& count)
{
    constexpr std::size_t Slices = 16;
    constexpr auto Total = static_cast<std::size_t>(SyllableCount);
    std::array<Figures, Slices> counted {};
    OnWorkers(Slices, [&](std::size_t slice) {
        for (std::size_t s = Total * slice / Slices; s < Total * (slice + 1) / Slices; ++s) {
            count(s, counted[slice]);
        }
    });
    Figures figures;
    for (const Figures& slice : counted) {
        figures.fusedGaps += slice.fusedGaps;
        figures.lostStrokes += slice.lostStrokes;
    }
    return figures;
}

// With some cells decimated a syllable's lines have no one image: each
// cell's lines are counted against the syllable's glyph by its own runs.
Figures MeasureByCells(const Syllables& syllables, const Plan& plan, bool countShared)
{
    const Font& source = syllables.Source();
    const Font reduced = Apply(source, plan);
    const StrokeCounter byRuns(plan);
    const StrokeCounter byDecimation(DecimationPlan(reduced.size));
    const std::vector<Rows>& transposed = syllables.SourceColumns();
    std::vector<StrokeCounter::Alone> alone;
    for (std::size_t c = 0; c < source.cells.size(); ++c) {
        alone.push_back((plan.decimatedCells[c] ? byDecimation : byRuns)
                            .CountAlone(source.cells[c], transposed[c], reduced.cells[c]));
    }
    std::vector<Rows> composed(SyllableCount);
    Figures figures = InSlices([&](std::size_t s, Figures& counted) {
        const SyllableCells& cells = syllables.CellsOfSyllables()[s];
        composed[s] = ComposedGlyph(reduced, cells);
        const Rows composedColumns = Transpose(composed[s]);
        for (const int cell : {cells.initial, cells.vowel, cells.final}) {
            if (cell >= 0) {
                const auto c = static_cast<std::size_t>(cell);
                (plan.decimatedCells[c] ? byDecimation : byRuns)
                    .Count(source.cells[c], transposed[c], composed[s], composedColumns, alone[c], counted);
            }
        }
    });
    if (countShared) {
        figures.sharedGlyphs = CountShared(composed);
    }
    return figures;
}

} // namespace

Figures Syllables::Measure(const Plan& plan) const { return Count(plan, true); }

Figures Syllables::Strokes(const Plan& plan) const { return Count(plan, false); }

Figures Syllables::Count(const Plan& plan, bool countShared) const
{
    if (plan.decimatedCells.any()) {
        return MeasureByCells(*this, plan, countShared);
    }
    const LineMap columns(plan.method, plan.columns);
    const StrokeCounter strokes(plan);
    std::vector<Rows> reduced(glyphs_.size());
    Figures figures = InSlices([&](std::size_t s, Figures& counted) {
        reduced[s] = ReduceGlyph(glyphs_[s], plan, columns);
        strokes.Count(glyphs_[s], transposed_[s], reduced[s], counted);
    });
    if (countShared) {
        figures.sharedGlyphs = CountShared(reduced);
    }
    return figures;
}

int Syllables::SharedAtFullSize() const { return CountShared(glyphs_); }

int Syllables::Shared(const Font& reduced) const { return CountShared(Compose(reduced)); }

} // namespace hangul
