// SPDX-License-Identifier: MIT
// hanfont derive: the jamo cells of any font's syllables, written as a
// full-size, IYAGI or reduced font, or exported as BDF or OpenType with the
// source's copyright; the syllables composed worst listed and drawn.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "hanfont/bdf.hpp"
#include "hanfont/commands.hpp"
#include "hanfont/export.hpp"
#include "hanfont/load.hpp"
#include "hanfont/otb.hpp"
#include "hanfont/output.hpp"
#include "hanfont/picture.hpp"
#include "hanfont/platform.hpp"
#include "hanfont/png.hpp"
#include "hanfont/terminal.hpp"
#include "hangul/derive.hpp"
#include "hangul/fontfile.hpp"
#include "hangul/utf8.hpp"

namespace hanfont {

namespace {

// Progress shows after this, and only to a person: a log or a test that
// reads standard error gets the same lines however loaded the machine is.
constexpr std::chrono::seconds QuietFor(1);

// What an exported font's copyright holds of the source's notices: they
// are taken in order (copyright, licence, its address) while they fit, as
// BDF readers refuse long lines; --report prints them whole.
constexpr std::size_t MaxCarriedNotice = 1000;

constexpr int PngScale = 4;
constexpr int WorstPerRow = 16;
constexpr int LabelDigits = 4; // a code point's hex digits
constexpr int LabelWidth = 16; // four digits of 3 columns and a gap
constexpr int Gap = 2; // pixels of the cell between the glyphs, and between rows of them

enum class Export { None, Bdf, Otb };

Export ExportOf(const std::string& output)
{
    const std::size_t dot = output.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : output.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char ch) { return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch); });
    return extension == "bdf" ? Export::Bdf : extension == "otb" ? Export::Otb : Export::None;
}

// One line of UTF-8: control characters and runs of spaces become one
// space, bytes that are not UTF-8 a '?'.
std::string OneLine(const std::string& text)
{
    std::string line;
    for (char ch : text) {
        const bool space = (ch >= 0 && ch <= ' ') || ch == '\x7F';
        if (!space) {
            line += ch;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    try {
        hangul::DecodeUtf8(line);
    } catch (const hangul::Failure&) {
        for (char& ch : line) {
            ch = static_cast<unsigned char>(ch) >= 0x80 ? '?' : ch;
        }
    }
    return line;
}

std::string CarriedNotice(const std::vector<std::string>& notices)
{
    std::string carried;
    for (const std::string& notice : notices) {
        const std::string line = OneLine(notice);
        const std::string joined = carried.empty() ? line : carried + " " + line;
        if (!line.empty() && joined.size() <= MaxCarriedNotice) {
            carried = joined;
        }
    }
    return carried;
}

double Percent(long long part, long long whole) { return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / whole; }

void PrintTally(const char* prefix, const hangul::ComposeTally& tally, int of)
{
    std::printf("%ssyllables present: %d of %d\n", prefix, tally.present, of);
    std::printf("%sexact: %d (%.1f%%)\n", prefix, tally.exact, Percent(tally.exact, tally.present));
    std::printf("%sink pixels wrong: %ld of %ld (%.2f%%)\n", prefix, tally.wrongPixels, tally.inkPixels,
        Percent(tally.wrongPixels, tally.inkPixels));
}

void PrintReport(const hangul::DerivedFont& derived, const std::vector<std::string>& notices)
{
    const hangul::DeriveReport& report = derived.report;
    std::printf("cell size: %s\n", hangul::SizeName(derived.font.size).c_str());
    PrintTally("", report.all, hangul::SyllableCount);
    PrintTally("KS X 1001 ", report.common, hangul::KsX1001SyllableCount);
    std::printf("weighted ink pixels wrong: %lld of %lld (%.2f%%)\n", report.all.weightedWrong,
        report.all.weightedInk, Percent(report.all.weightedWrong, report.all.weightedInk));
    std::printf("cells filled from another set: %d\n", report.borrowedCells);
    std::printf("foreign pixels: %ld of %ld cell ink pixels (%.2f%%)\n", report.foreignPixels, report.cellInk,
        Percent(report.foreignPixels, report.cellInk));
    for (const std::string& notice : notices) {
        std::printf("source licence: %s\n", OneLine(notice).c_str());
    }
}

std::string CellName(int cell)
{
    for (const hangul::SetGroup& group : hangul::Groups) {
        const int inGroup = cell - group.firstCell;
        if (inGroup >= 0 && inGroup < group.sets * group.cellsPerSet) {
            const char* kind = &group == &hangul::Groups[0] ? "initial" : &group == &hangul::Groups[1] ? "vowel" : "final";
            return std::string(kind) + " " + std::to_string(inGroup % group.cellsPerSet) + " of set "
                + std::to_string(inGroup / group.cellsPerSet) + " (cell " + std::to_string(cell) + ")";
        }
    }
    return "cell " + std::to_string(cell);
}

void PrintWorst(const std::vector<hangul::ComposedSyllable>& worst)
{
    for (const hangul::ComposedSyllable& syllable : worst) {
        std::string cells;
        for (int cell : syllable.cells) {
            if (cell >= 0) {
                cells += (cells.empty() ? "" : ", ") + CellName(cell);
            }
        }
        std::printf("U+%04X %s: %d pixels wrong, weight %u: %s\n", static_cast<unsigned>(syllable.codePoint),
            hangul::EncodeUtf8(syllable.codePoint).c_str(), syllable.wrongPixels, syllable.weight,
            cells.c_str());
    }
}

// The code point's four hex digits in the labels' glyph set, side by side.
hangul::Rows Label(char32_t codePoint)
{
    char digits[LabelDigits + 1];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(codePoint) & 0xFFFFU);
    hangul::Rows rows {};
    int left = 0;
    for (const Glyph& glyph : LabelGlyphs(digits, 0)) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            rows[r] |= static_cast<std::uint16_t>(glyph.rows[r] >> left);
        }
        left += glyph.width;
    }
    return rows;
}

// Rows of up to WorstPerRow syllables: the code point, the source below
// it and what the cells compose below that.
Picture WorstPicture(const std::vector<hangul::ComposedSyllable>& worst, const hangul::CellSize& size)
{
    Picture picture;
    const int column = std::max(size.width, LabelWidth);
    for (std::size_t first = 0; first < worst.size(); first += WorstPerRow) {
        const std::size_t last = std::min(worst.size(), first + WorstPerRow);
        const auto band = [&](int rows, auto glyphOf) {
            picture.StartBand(rows, PngScale);
            picture.AddFill(Pixel::Background, Gap * PngScale);
            for (std::size_t i = first; i < last; ++i) {
                picture.AddGlyph(glyphOf(worst[i]), column);
                picture.AddFill(Pixel::Background, Gap * PngScale);
            }
        };
        band(Gap, [](const hangul::ComposedSyllable&) { return hangul::Rows {}; });
        band(LabelHeight, [](const hangul::ComposedSyllable& s) { return Label(s.codePoint); });
        band(1, [](const hangul::ComposedSyllable&) { return hangul::Rows {}; });
        band(size.height, [](const hangul::ComposedSyllable& s) { return s.source; });
        band(1, [](const hangul::ComposedSyllable&) { return hangul::Rows {}; });
        band(size.height, [](const hangul::ComposedSyllable& s) { return s.composed; });
    }
    return picture;
}

void CheckRequest(const Request& request, Export exported)
{
    if (exported != Export::None && request.to) {
        throw CommandLineError("--to goes with a font written as such; " + request.output + " is an export");
    }
    if (exported == Export::None && (!request.family.empty() || !request.copyright.empty())) {
        throw CommandLineError("--family and --copyright go with an exported font (-o OUT.bdf or OUT.otb)");
    }
    for (const std::string& input : request.inputs) {
        if (!request.worstPng.empty() && SameFile(input, request.worstPng)) {
            throw hangul::Failure("output and input are the same file", request.worstPng);
        }
    }
    if (!request.worstPng.empty() && SameFile(request.output, request.worstPng)) {
        throw hangul::Failure("the font and the picture of the worst syllables are the same file", request.worstPng);
    }
}

} // namespace

void RunDerive(const Request& request)
{
    const Export exported = ExportOf(request.output);
    CheckRequest(request, exported);
    const auto start = std::chrono::steady_clock::now();
    const bool watched = StandardErrorIsTerminal();
    int passes = 0;
    const auto progress = [&] {
        ++passes;
        if (watched && std::chrono::steady_clock::now() - start > QuietFor) {
            std::fprintf(stderr, "%s: deriving %s: pass %d\n", Program, request.font.c_str(), passes);
        }
    };
    const hangul::FaceChoice choice {request.face.value_or(0), request.pixelSize};
    const hangul::BitmapFont font = hangul::ReadFontFile(request.font, hangul::SyllableRange, choice, hangul::CellSide);
    const hangul::SyllableWeights weights
        = request.weights.empty() ? hangul::DefaultWeights() : hangul::ReadWeights(request.weights);
    const hangul::DerivedFont derived = hangul::Derive(font, request.font, weights, progress);
    const std::vector<hangul::ComposedSyllable> worst
        = hangul::Worst(derived, static_cast<std::size_t>(request.worst.value_or(0)));
    if (!request.worstPng.empty()) {
        const std::vector<hangul::ComposedSyllable> drawn = request.worst ? worst : hangul::Worst(derived, WorstPerRow);
        WritePng(WorstPicture(drawn, derived.font.size), request.worstPng);
    }
    if (exported == Export::None) {
        WriteFont(derived.font, request.to.value_or(hangul::DefaultFormat(derived.font.size)), request.output);
    } else {
        const hangul::Typeface typeface(derived.font);
        const std::string copyright = request.copyright.empty() ? CarriedNotice(font.notices) : request.copyright;
        if (exported == Export::Bdf) {
            WriteOutput(request.output, "BDF font",
                [&](std::FILE* stream) { WriteBdf(stream, typeface, FamilyOf(request), copyright); });
        } else {
            WriteOtb(typeface, FamilyOf(request), copyright, request.output);
        }
    }
    if (request.report) {
        PrintReport(derived, font.notices);
    }
    PrintWorst(worst);
    FlushStandardOutput();
}

} // namespace hanfont
