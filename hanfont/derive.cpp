// SPDX-License-Identifier: MIT
// hanfont derive: the jamo cells of a BDF or .hex font's syllables, written
// as a full-size, IYAGI or reduced font.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "hanfont/commands.hpp"
#include "hanfont/convert.hpp"
#include "hanfont/output.hpp"
#include "hanfont/platform.hpp"
#include "hangul/derive.hpp"

namespace hanfont {

namespace {

// Progress shows after this, and only to a person: a log or a test that
// reads standard error gets the same lines however loaded the machine is.
constexpr std::chrono::seconds QuietFor(1);

// The derived font's size is known only now: refuse a format that cannot
// hold it, naming the output that would have been written.
FontFormat FormatFor(const hangul::Font& font, const Request& request)
{
    const FontFormat format = request.to.value_or(DefaultFormat(font.size));
    if (!hangul::IsFullSize(font.size)) {
        if (format == FontFormat::Full) {
            throw hangul::Failure(
                "the font's cells are " + hangul::SizeName(font.size) + "; write them --to reduced", request.output);
        }
        if (format == FontFormat::Iyagi) {
            throw hangul::Failure("an IYAGI font is 16x16, not " + hangul::SizeName(font.size), request.output);
        }
    }
    return format;
}

double Percent(long part, long whole) { return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / whole; }

void PrintReport(const hangul::DerivedFont& derived)
{
    const hangul::DeriveReport& report = derived.report;
    std::printf("cell size: %s\n", hangul::SizeName(derived.font.size).c_str());
    std::printf("syllables present: %d of %d\n", report.present, hangul::SyllableCount);
    std::printf("exact: %d (%.1f%%)\n", report.exact, Percent(report.exact, report.present));
    std::printf("ink pixels wrong: %ld of %ld (%.2f%%)\n", report.wrongPixels, report.inkPixels,
        Percent(report.wrongPixels, report.inkPixels));
    std::printf("cells filled from another set: %d\n", report.borrowedCells);
    std::printf("foreign pixels: %ld of %ld cell ink pixels (%.2f%%)\n", report.foreignPixels, report.cellInk,
        Percent(report.foreignPixels, report.cellInk));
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
    WriteFont(derived.font, FormatFor(derived.font, request), request.output);
    if (request.report) {
        PrintReport(derived);
        if (std::fflush(stdout) != 0) {
            throw StandardOutputFailure(
                std::string("cannot write the report (") + std::strerror(errno) + ")", "standard output");
        }
    }
}

} // namespace hanfont
