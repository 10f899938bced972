// SPDX-License-Identifier: MIT
// What a reduction takes over instead of measuring it again must be what a
// full measure gives: auto's legibility and shared glyphs from its own
// search, the start's cells measured once for the report and the search, a
// figure of a reduction met before, the strokes of a line counted once for
// its cell alone; and the plan chosen without the figures that no choice
// needs must be the plan chosen with them.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "hangul/font.hpp"
#include "hangul/layout.hpp"
#include "hangul/legibility.hpp"
#include "hangul/reduce.hpp"
#include "support.hpp"
#include "support_reduce.hpp"

using testsupport::Sample;

namespace {

struct Case {
    std::string name;
    hangul::Font font;
    hangul::CellSize size;
};

std::vector<Case> Cases()
{
    const hangul::Font sample = hangul::LoadFont(Sample, std::nullopt);
    // Random cells: a font whose merge at 16x2 falls back to decimation, so
    // that auto starts from decimation's cells.
    return {{"sample 10x12", sample, {10, 12}}, {"sample 13x11", sample, {13, 11}},
        {"random 16x2", testsupport::RandomFont(16), {16, 2}}};
}

std::string Text(const hangul::Plan& plan)
{
    std::string text = "method " + std::to_string(static_cast<int>(plan.method)) + " rows";
    for (const hangul::Runs* runs : {&plan.rows, &plan.columns}) {
        for (const hangul::Span& run : *runs) {
            text += " " + std::to_string(run.first) + "-" + std::to_string(run.last) + ":" + std::to_string(run.kept);
        }
        text += runs == &plan.rows ? " columns" : " decimated " + plan.decimatedCells.to_string();
    }
    return text;
}

// The legibility in full: counts, then every close pair in order.
std::string Text(const hangul::Legibility& legibility)
{
    std::string text = std::to_string(legibility.closedCounters) + " closed, " + std::to_string(legibility.fusedStrokes)
        + " fused, " + std::to_string(legibility.lostStrokes) + " lost; pairs";
    for (const hangul::CellPair& pair : legibility.closePairs) {
        text += " " + std::to_string(pair.set) + ":" + std::to_string(pair.first) + "/" + std::to_string(pair.second)
            + "=" + std::to_string(pair.apart) + (pair.counters ? "c" : "") + "@" + std::to_string(pair.firstCell) + ","
            + std::to_string(pair.secondCell);
    }
    return text;
}

void ExpectMeasuredInFull(const hangul::Syllables& syllables, const hangul::Outcome& outcome, const std::string& what)
{
    const hangul::Figures full = syllables.Measure(outcome.plan);
    EXPECT_EQ(outcome.figures.sharedGlyphs, full.sharedGlyphs) << what;
    EXPECT_EQ(outcome.figures.fusedGaps, full.fusedGaps) << what;
    EXPECT_EQ(outcome.figures.lostStrokes, full.lostStrokes) << what;
    EXPECT_EQ(Text(outcome.legibility), Text(syllables.Legible(outcome.plan))) << what;
}

// Over cases that take every path: auto from decimation, with cells
// decimated, and a descent from merge's runs that moved.
TEST(ReduceReuse, EveryOutcomeHasTheFiguresOfAFullMeasureAndThePlanAloneIsTheSame)
{
    bool fellBack = false;
    bool decimatedCells = false;
    bool descended = false;
    for (const Case& c : Cases()) {
        const hangul::Syllables syllables(c.font);
        const hangul::Reduction reduction = hangul::Reduce(syllables, c.size, hangul::Method::Auto);
        ASSERT_TRUE(reduction.merge.has_value()) << c.name;
        ExpectMeasuredInFull(syllables, reduction.decimation, c.name + ", decimation");
        ExpectMeasuredInFull(syllables, *reduction.merge, c.name + ", merge");
        ExpectMeasuredInFull(syllables, {reduction.plan, reduction.figures, reduction.legibility},
            c.name + ", auto: " + Text(reduction.plan));
        // Merge's choice is auto's start, as the full reduction chose it.
        const hangul::Plan& merged = reduction.fellBack ? reduction.decimation.plan : reduction.merge->plan;
        EXPECT_EQ(Text(hangul::ChosenPlan(syllables, c.size, hangul::Method::Auto)), Text(reduction.plan)) << c.name;
        EXPECT_EQ(Text(hangul::ChosenPlan(syllables, c.size, hangul::Method::Merge)), Text(merged)) << c.name;
        EXPECT_EQ(
            Text(hangul::ChosenPlan(syllables, c.size, hangul::Method::Decimate)), Text(reduction.decimation.plan))
            << c.name;
        fellBack = fellBack || reduction.fellBack;
        decimatedCells = decimatedCells || reduction.plan.decimatedCells.any();
        descended = descended
            || (!reduction.fellBack
                && (reduction.plan.rows != merged.rows || reduction.plan.columns != merged.columns));
    }
    EXPECT_TRUE(fellBack);
    EXPECT_TRUE(decimatedCells);
    EXPECT_TRUE(descended);
}

TEST(ReduceReuse, AFullSizePlanAloneIsTheSame)
{
    const hangul::Syllables syllables(hangul::LoadFont(Sample, std::nullopt));
    for (hangul::Method method : {hangul::Method::Merge, hangul::Method::Auto, hangul::Method::Decimate}) {
        EXPECT_EQ(Text(hangul::ChosenPlan(syllables, {16, 16}, method)),
            Text(hangul::Reduce(syllables, {16, 16}, method).plan))
            << "method " << static_cast<int>(method);
    }
}

// The figures of one line as Figures defines them, pixel by pixel: source(k)
// and output(j) its pixels, image[k] the output index of source index k.
void CountLineByPixels(const std::function<bool(int)>& source, const std::function<bool(int)>& output,
    const std::array<int, hangul::CellSide>& image, hangul::Figures& figures)
{
    int lastInk = -1;
    for (int k = 0; k < hangul::CellSide;) {
        if (!source(k)) {
            ++k;
            continue;
        }
        const int first = k;
        while (k < hangul::CellSide && source(k)) {
            ++k;
        }
        bool shown = false;
        for (int j = first; j < k; ++j) {
            shown = shown || output(image[static_cast<std::size_t>(j)]);
        }
        figures.lostStrokes += shown ? 0 : 1;
        if (lastInk >= 0) {
            bool background = false;
            for (int o = image[static_cast<std::size_t>(lastInk)] + 1; o < image[static_cast<std::size_t>(first)];
                 ++o) {
                background = background || !output(o);
            }
            figures.fusedGaps += background ? 0 : 1;
        }
        lastInk = k - 1;
    }
}

std::array<int, hangul::CellSide> ImagesOf(const hangul::Runs& runs)
{
    std::array<int, hangul::CellSide> image {};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        for (int k = runs[i].first; k <= runs[i].last; ++k) {
            image[static_cast<std::size_t>(k)] = static_cast<int>(i);
        }
    }
    return image;
}

bool Pixel(const hangul::Rows& glyph, int row, int column)
{
    return ((glyph[static_cast<std::size_t>(row)] >> (hangul::CellSide - 1 - column)) & 1U) != 0;
}

// Every row and column of glyph against the reduced glyph out, by plan's
// runs.
void CountGlyphByPixels(
    const hangul::Rows& glyph, const hangul::Rows& out, const hangul::Plan& plan, hangul::Figures& figures)
{
    const std::array<int, hangul::CellSide> rowImage = ImagesOf(plan.rows);
    const std::array<int, hangul::CellSide> columnImage = ImagesOf(plan.columns);
    for (int i = 0; i < hangul::CellSide; ++i) {
        const int row = rowImage[static_cast<std::size_t>(i)];
        const int column = columnImage[static_cast<std::size_t>(i)];
        CountLineByPixels(
            [&](int k) { return Pixel(glyph, i, k); }, [&](int j) { return Pixel(out, row, j); }, columnImage, figures);
        CountLineByPixels(
            [&](int k) { return Pixel(glyph, k, i); }, [&](int j) { return Pixel(out, j, column); }, rowImage, figures);
    }
}

// The lost strokes and fused gaps over the syllables counted pixel by pixel:
// without cells decimated a syllable's lines, with them each cell's lines
// by its own runs, against the syllable's reduced glyph.
hangul::Figures StrokesByPixels(const hangul::Font& font, const hangul::Plan& plan)
{
    const hangul::Font reduced = hangul::Apply(font, plan);
    const hangul::Plan decimation = hangul::DecimationPlan(reduced.size);
    hangul::Figures figures;
    for (char32_t codePoint = hangul::FirstSyllable; codePoint <= hangul::LastSyllable; ++codePoint) {
        const hangul::Rows out = hangul::GlyphOf(reduced, codePoint);
        if (plan.decimatedCells.none()) {
            CountGlyphByPixels(hangul::GlyphOf(font, codePoint), out, plan, figures);
            continue;
        }
        const hangul::SyllableCells cells = hangul::CellsOf(*hangul::Decompose(codePoint));
        for (const int cell : {cells.initial, cells.vowel, cells.final}) {
            if (cell >= 0) {
                const auto c = static_cast<std::size_t>(cell);
                CountGlyphByPixels(font.cells[c], out, plan.decimatedCells[c] ? decimation : plan, figures);
            }
        }
    }
    return figures;
}

// The strokes counted line by line, and with cells decimated each cell's
// line as it counts alone where the other cells add nothing within its
// span, are the strokes counted pixel by pixel: for decimation, merge and
// auto's runs, and with cells decimated.
TEST(ReduceReuse, StrokesAreThoseCountedPixelByPixel)
{
    const hangul::Font sample = hangul::LoadFont(Sample, std::nullopt);
    const hangul::Syllables syllables(sample);
    const hangul::Reduction reduction = hangul::Reduce(syllables, {10, 12}, hangul::Method::Auto);
    ASSERT_TRUE(reduction.plan.decimatedCells.any());
    hangul::Plan thirds = reduction.merge->plan;
    for (std::size_t c = 0; c < hangul::CellCount; c += 3) {
        thirds.decimatedCells[c] = true;
    }
    for (const hangul::Plan& plan : {reduction.decimation.plan, reduction.merge->plan, reduction.plan, thirds}) {
        const hangul::Figures counted = syllables.Strokes(plan);
        const hangul::Figures byPixels = StrokesByPixels(sample, plan);
        EXPECT_EQ(counted.lostStrokes, byPixels.lostStrokes) << Text(plan);
        EXPECT_EQ(counted.fusedGaps, byPixels.fusedGaps) << Text(plan);
    }
}

// The cells' lost strokes, which auto weighs, are those counted pixel by
// pixel too: each cell against its reduced cell, a decimated one by
// decimation's runs. The random cells have up to eight strokes a line.
TEST(ReduceReuse, CellsLostStrokesAreThoseCountedPixelByPixel)
{
    const hangul::Runs pairs = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}, {14, 15}};
    const hangul::Runs uneven = {{0, 0}, {1, 4}, {5, 5}, {6, 8}, {9, 9}, {10, 12}, {13, 13}, {14, 15}};
    hangul::Runs kept = uneven;
    kept[1].kept = 2;
    kept[3].kept = 8;
    kept[7].kept = 14;
    hangul::Plan mixed {hangul::Method::Auto, kept, pairs};
    for (std::size_t c = 0; c < hangul::CellCount; c += 3) {
        mixed.decimatedCells[c] = true;
    }
    const std::vector<hangul::Plan> plans = {
        hangul::DecimationPlan({10, 12}),
        hangul::DecimationPlan({8, 8}),
        {hangul::Method::Merge, pairs, uneven},
        {hangul::Method::Merge, {{0, 15}}, {{0, 0}, {1, 14}, {15, 15}}},
        {hangul::Method::Auto, kept, uneven},
        mixed,
    };
    for (const hangul::Font& font : {hangul::LoadFont(Sample, std::nullopt), testsupport::RandomFont(7)}) {
        const hangul::CellShapes shapes(font);
        for (const hangul::Plan& plan : plans) {
            const hangul::Font reduced = hangul::Apply(font, plan);
            const hangul::Plan decimation = hangul::DecimationPlan(reduced.size);
            hangul::Figures byPixels;
            for (std::size_t c = 0; c < hangul::CellCount; ++c) {
                CountGlyphByPixels(
                    font.cells[c], reduced.cells[c], plan.decimatedCells[c] ? decimation : plan, byPixels);
            }
            EXPECT_EQ(shapes.Measure(plan).lostStrokes, byPixels.lostStrokes) << Text(plan);
        }
    }
}

} // namespace
