// SPDX-License-Identifier: MIT
// hanfont derive: the jamo cells of a BDF or .hex font's syllables, written
// as a full-size, IYAGI or reduced font.
#include <chrono>
#include <cstdio>
#include <string>

#include "hanfont/commands.hpp"
#include "hanfont/output.hpp"
#include "hanfont/platform.hpp"
#include "hanfont/terminal.hpp"
#include "hangul/derive.hpp"

namespace hanfont {

namespace {

// Progress shows after this, and only to a person: a log or a test that
// reads standard error gets the same lines however loaded the machine is.
constexpr std::chrono::seconds QuietFor(1);

double Percent(long part, long whole) { return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / whole; }

std::string Report(const hangul::DerivedFont& derived)
{
    const hangul::DeriveReport& report = derived.report;
    char text[512]; // six lines of at most 80 characters
    std::snprintf(text, sizeof text,
        "cell size: %s\n"
        "syllables present: %d of %d\n"
        "exact: %d (%.1f%%)\n"
        "ink pixels wrong: %ld of %ld (%.2f%%)\n"
        "cells filled from another set: %d\n"
        "foreign pixels: %ld of %ld cell ink pixels (%.2f%%)\n",
        hangul::SizeName(derived.font.size).c_str(), report.present, hangul::SyllableCount, report.exact,
        Percent(report.exact, report.present), report.wrongPixels, report.inkPixels,
        Percent(report.wrongPixels, report.inkPixels), report.borrowedCells, report.foreignPixels, report.cellInk,
        Percent(report.foreignPixels, report.cellInk));
    return text;
}

} // namespace

void RunDerive(const Request& request)
{
    const auto start = std::chrono::steady_clock::now();
    const bool watched = StandardErrorIsTerminal();
    int passes = 0;
    const auto progress = [&] {
        ++passes;
        if (watched && std::chrono::steady_clock::now() - start > QuietFor) {
            std::fprintf(stderr, "%s: deriving %s: pass %d\n", Program, request.font.c_str(), passes);
        }
    };
    const hangul::BitmapFont font = hangul::ReadBitmapFont(request.font, hangul::SyllableRange);
    const hangul::DerivedFont derived = hangul::Derive(font, request.font, progress);
    WriteFont(derived.font, request.to.value_or(hangul::DefaultFormat(derived.font.size)), request.output);
    if (request.report) {
        Print(Report(derived));
    }
}

} // namespace hanfont
