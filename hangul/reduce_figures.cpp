// SPDX-License-Identifier: MIT
// The figures of a reduction over the composed syllables.
#include <algorithm>

#include "hangul/reduce.hpp"
#include "hangul/reduce_lines.hpp"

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
// output line, as Figures defines them.
void CountLine(Line source, Line output, const std::array<int, CellSide>& images, Figures& figures)
{
    int lastInk = -1;
    for (int i = 0; i < CellSide;) {
        if ((source & Bit(i)) == 0) {
            ++i;
            continue;
        }
        const int first = i;
        while (i < CellSide && (source & Bit(i)) != 0) {
            ++i;
        }
        const int from = images[static_cast<std::size_t>(first)];
        if ((output & SpanMask(from, images[static_cast<std::size_t>(i - 1)])) == 0) {
            ++figures.lostStrokes;
        }
        if (lastInk >= 0) {
            const int left = images[static_cast<std::size_t>(lastInk)];
            if (from - left < 2 || (~output & SpanMask(left + 1, from - 1)) == 0) {
                ++figures.fusedGaps;
            }
        }
        lastInk = i - 1;
    }
}

int CountShared(std::vector<Rows> glyphs)
{
    std::sort(glyphs.begin(), glyphs.end());
    int shared = 0;
    for (auto at = glyphs.begin(); at != glyphs.end();) {
        const auto end = std::upper_bound(at, glyphs.end(), *at);
        if (end - at > 1) {
            shared += static_cast<int>(end - at);
        }
        at = end;
    }
    return shared;
}} // namespace

Syllables::Syllables(const Font& font)
{
    glyphs_.reserve(SyllableCount);
    transposed_.reserve(SyllableCount);
    for (char32_t codePoint = FirstSyllable; codePoint <= LastSyllable; ++codePoint) {
        glyphs_.push_back(GlyphOf(font, codePoint));
        transposed_.push_back(Transpose(glyphs_.back()));
    }
}

Figures Syllables::Measure(const Plan& plan) const
{
    const LineMap columns(plan.method, plan.columns);
    const auto rowImages = Images(plan.rows);
    const auto columnImages = Images(plan.columns);
    Figures figures;
    std::vector<Rows> reduced;
    reduced.reserve(glyphs_.size());
    for (std::size_t s = 0; s < glyphs_.size(); ++s) {
        const Rows out = ReduceGlyph(glyphs_[s], plan, columns);
        const Rows outColumns = Transpose(out);
        for (std::size_t i = 0; i < static_cast<std::size_t>(CellSide); ++i) {
            CountLine(glyphs_[s][i], out[static_cast<std::size_t>(rowImages[i])], columnImages, figures);
            CountLine(transposed_[s][i], outColumns[static_cast<std::size_t>(columnImages[i])], rowImages, figures);
        }
        reduced.push_back(out);
    }
    figures.sharedGlyphs = CountShared(std::move(reduced));
    return figures;
}

} // namespace hangul
