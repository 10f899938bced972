// SPDX-License-Identifier: MIT
// reduce: a font reduced to W x H by merging or decimation, written in the
// reduced font format, and on request the runs and figures.
#include <string>

#include "hanfont/commands.hpp"
#include "hanfont/output.hpp"
#include "hanfont/terminal.hpp"

namespace hanfont {

namespace {

using hangul::Figures;
using hangul::Method;
using hangul::Runs;

// Merge runs as "a" or "a-b"; for decimation the kept indices.
std::string RunsText(const Runs& runs, Method method)
{
    std::string text = method == Method::Decimate ? " kept" : "";
    for (const hangul::Span& run : runs) {
        text += " " + std::to_string(method == Method::Decimate ? run.last : run.first);
        if (method == Method::Merge && run.last != run.first) {
            text += "-" + std::to_string(run.last);
        }
    }
    return text;
}

std::string StrokesText(const Figures& figures)
{
    return std::to_string(figures.fusedGaps) + " fused gaps, " + std::to_string(figures.lostStrokes) + " lost strokes";
}

std::string Report(const hangul::Reduction& reduction, Method asked)
{
    const hangul::Plan& plan = reduction.plan;
    std::string text;
    if (reduction.fellBack) {
        text += "merge: the best runs found share more glyphs than decimation; decimated\n";
    }
    text += "rows:" + RunsText(plan.rows, plan.method) + "\n";
    text += "columns:" + RunsText(plan.columns, plan.method) + "\n";
    const bool compare = asked == Method::Merge && !reduction.fellBack;
    text += "shared glyphs: " + std::to_string(reduction.figures.sharedGlyphs) + " of "
        + std::to_string(hangul::SyllableCount) + " syllables";
    text += compare ? " (decimation: " + std::to_string(reduction.decimation.sharedGlyphs) + ")\n" : "\n";
    text += "strokes: " + StrokesText(reduction.figures);
    text += compare ? " (decimation: " + StrokesText(reduction.decimation) + ")\n" : "\n";
    return text;
}

} // namespace

void RunReduce(const Request& request)
{
    const hangul::Font font = hangul::LoadFont(request.font, std::nullopt);
    const hangul::CellSize size = request.sizes.front();
    const Method method = request.method.value_or(Method::Merge);
    if (method == Method::Decimate && !request.report) {
        // Nothing to measure: decimation needs no search.
        WriteOutput(
            request.output, "reduced font", hangul::EncodeCells(hangul::Apply(font, hangul::DecimationPlan(size))));
        return;
    }
    const hangul::Reduction reduction = hangul::Reduce(hangul::Syllables(font), size, method);
    WriteOutput(request.output, "reduced font", hangul::EncodeCells(hangul::Apply(font, reduction.plan)));
    if (request.report) {
        Print(Report(reduction, method));
    }
}

} // namespace hanfont
