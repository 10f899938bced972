// SPDX-License-Identifier: MIT
// The figures of a reduction over the composed syllables.
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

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

} // namespace

namespace {

// Adds to sharing the indices of the glyphs that equal another of them.
void AddEqual(const std::vector<Rows>& glyphs, std::vector<std::size_t> indices, std::vector<std::size_t>& sharing)
{
    std::sort(indices.begin(), indices.end(),
        [&glyphs](std::size_t a, std::size_t b) { return std::tie(glyphs[a], a) < std::tie(glyphs[b], b); });
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const Rows& glyph = glyphs[indices[k]];
        if ((k > 0 && glyphs[indices[k - 1]] == glyph) || (k + 1 < indices.size() && glyphs[indices[k + 1]] == glyph)) {
            sharing.push_back(indices[k]);
        }
    }
}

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

// Sorting digests is quicker than sorting glyphs; glyphs are compared only
// where their digests are equal.
std::vector<std::size_t> lines::SharingGlyphs(const std::vector<Rows>& glyphs)
{
    std::vector<std::pair<std::uint64_t, std::size_t>> digests;
    digests.reserve(glyphs.size());
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        digests.emplace_back(Digest(glyphs[g]), g);
    }
    std::sort(digests.begin(), digests.end());
    std::vector<std::size_t> sharing;
    for (std::size_t at = 0; at < digests.size();) {
        std::size_t end = at + 1;
        while (end < digests.size() && digests[end].first == digests[at].first) {
            ++end;
        }
        if (end - at > 1) {
            std::vector<std::size_t> equal;
            for (std::size_t k = at; k < end; ++k) {
                equal.push_back(digests[k].second);
            }
            AddEqual(glyphs, std::move(equal), sharing);
        }
        at = end;
    }
    return sharing;
}

int lines::CountShared(const std::vector<Rows>& glyphs) { return static_cast<int>(SharingGlyphs(glyphs).size()); }

StrokeCounter::StrokeCounter(const Plan& plan)
    : rowImages_(Images(plan.rows))
    , columnImages_(Images(plan.columns))
{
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

Syllables::Syllables(const Font& font)
    : shapes_(font)
{
    glyphs_.reserve(SyllableCount);
    transposed_.reserve(SyllableCount);
    for (char32_t codePoint = FirstSyllable; codePoint <= LastSyllable; ++codePoint) {
        glyphs_.push_back(GlyphOf(font, codePoint));
        transposed_.push_back(Transpose(glyphs_.back()));
    }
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
    std::vector<Rows> transposed;
    for (const Rows& cell : source.cells) {
        transposed.push_back(Transpose(cell));
    }
    std::vector<Rows> composed(SyllableCount);
    Figures figures = InSlices([&](std::size_t s, Figures& counted) {
        const char32_t codePoint = FirstSyllable + static_cast<char32_t>(s);
        composed[s] = GlyphOf(reduced, codePoint);
        const Rows composedColumns = Transpose(composed[s]);
        const SyllableCells cells = CellsOf(*Decompose(codePoint));
        for (const int cell : {cells.initial, cells.vowel, cells.final}) {
            if (cell >= 0) {
                const auto c = static_cast<std::size_t>(cell);
                (plan.decimatedCells[c] ? byDecimation : byRuns)
                    .Count(source.cells[c], transposed[c], composed[s], composedColumns, counted);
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

int Syllables::Shared(const Font& reduced) const
{
    std::vector<Rows> composed;
    composed.reserve(glyphs_.size());
    for (char32_t codePoint = FirstSyllable; codePoint <= LastSyllable; ++codePoint) {
        composed.push_back(GlyphOf(reduced, codePoint));
    }
    return CountShared(composed);
}

} // namespace hangul
