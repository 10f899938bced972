// SPDX-License-Identifier: MIT
// reduce: a font reduced to W x H (auto, merge or decimation), written in
// the reduced font format, and on request the runs and figures.
#include <algorithm>
#include <bitset>
#include <string>

#include "hanfont/commands.hpp"
#include "hanfont/output.hpp"
#include "hanfont/terminal.hpp"

namespace hanfont {

namespace {

using hangul::Figures;
using hangul::Method;
using hangul::Runs;

constexpr std::size_t ClosestShown = 5;

// Merge runs as "a" or "a-b", an auto run that keeps one index as "a-b:k";
// for decimation the kept indices.
std::string RunsText(const Runs& runs, Method method)
{
    std::string text = method == Method::Decimate ? " kept" : "";
    for (const hangul::Span& run : runs) {
        text += " " + std::to_string(method == Method::Decimate ? run.last : run.first);
        if (method != Method::Decimate && run.last != run.first) {
            text += "-" + std::to_string(run.last);
        }
        if (method != Method::Decimate && run.kept != hangul::Span::NoneKept) {
            text += ":" + std::to_string(run.kept);
        }
    }
    return text;
}

std::string StrokesText(const Figures& figures)
{
    return std::to_string(figures.fusedGaps) + " fused gaps, " + std::to_string(figures.lostStrokes) + " lost strokes";
}

std::string CellsText(const hangul::Legibility& legibility)
{
    return std::to_string(legibility.closedCounters) + " closed counters, " + std::to_string(legibility.fusedStrokes)
        + " fused strokes";
}

// Cell indices as "a" or "a-b" runs.
std::string CellsList(const std::bitset<hangul::CellCount>& cells)
{
    std::string text;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (!cells[c]) {
            continue;
        }
        std::size_t last = c;
        while (last + 1 < cells.size() && cells[last + 1]) {
            ++last;
        }
        text += " " + std::to_string(c) + (last > c ? "-" + std::to_string(last) : "");
        c = last;
    }
    return text;
}

std::string Report(const hangul::Reduction& reduction, Method asked)
{
    const hangul::Plan& plan = reduction.plan;
    std::string text;
    if (asked == Method::Merge && reduction.fellBack) {
        text += "merge: the best runs found share more glyphs than decimation; decimated\n";
    }
    text += "rows:" + RunsText(plan.rows, plan.method) + "\n";
    text += "columns:" + RunsText(plan.columns, plan.method) + "\n";
    const bool compare = asked != Method::Decimate && !(asked == Method::Merge && reduction.fellBack);
    const hangul::Outcome& decimation = reduction.decimation;
    text += "shared glyphs: " + std::to_string(reduction.figures.sharedGlyphs) + " of "
        + std::to_string(hangul::SyllableCount) + " syllables";
    text += compare ? " (decimation: " + std::to_string(decimation.figures.sharedGlyphs) + ")\n" : "\n";
    text += "strokes: " + StrokesText(reduction.figures);
    text += compare ? " (decimation: " + StrokesText(decimation.figures) + ")\n" : "\n";
    text += "cells: " + CellsText(reduction.legibility);
    text += compare ? " (decimation: " + CellsText(decimation.legibility) + ")\n" : "\n";
    if (plan.decimatedCells.any()) {
        text += "decimated cells:" + CellsList(plan.decimatedCells) + "\n";
    }
    const auto& close = reduction.legibility.closePairs;
    text += "close pairs: " + std::to_string(close.size());
    if (reduction.merge) {
        text += " (merge " + std::to_string(reduction.merge->legibility.closePairs.size()) + ", decimation "
            + std::to_string(decimation.legibility.closePairs.size()) + ")";
    }
    text += "\n";
    for (std::size_t i = 0; i < std::min(close.size(), ClosestShown); ++i) {
        text += "  " + hangul::Describe(close[i]) + "\n";
    }
    return text;
}

} // namespace

void RunReduce(const Request& request)
{
    const hangul::Font font = hangul::LoadFont(request.font, std::nullopt);
    const hangul::CellSize size = request.sizes.front();
    const Method method = request.method.value_or(Method::Auto);
    if (!request.report) {
        // Only what the choice needs is measured: decimation needs no search,
        // and at full size every method keeps every row and column.
        const hangul::Plan plan = method == Method::Decimate || hangul::IsFullSize(size)
            ? hangul::DecimationPlan(size)
            : hangul::ChosenPlan(hangul::Syllables(font), size, method);
        WriteOutput(request.output, "reduced font", hangul::EncodeCells(hangul::Apply(font, plan)));
        return;
    }
    const hangul::Reduction reduction = hangul::Reduce(hangul::Syllables(font), size, method);
    WriteOutput(request.output, "reduced font", hangul::EncodeCells(hangul::Apply(font, reduction.plan)));
    Print(Report(reduction, method));
}

} // namespace hanfont
