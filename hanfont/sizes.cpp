// SPDX-License-Identifier: MIT
// sizes: how a font fares at several sizes, decimated, merged and reduced
// by auto, as a table and as a PNG of a text at every size all three ways.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "hanfont/commands.hpp"
#include "hanfont/picture.hpp"
#include "hanfont/png.hpp"
#include "hanfont/terminal.hpp"
#include "hangul/utf8.hpp"

namespace hanfont {

namespace {

using hangul::CellSize;

const std::vector<CellSize> DefaultSizes {{16, 16}, {14, 14}, {12, 12}, {10, 12}, {10, 10}, {8, 14}, {8, 8}};
const char* const Pangram = "다람쥐 헌 쳇바퀴에 타고파";
constexpr int PngScale = 4;

// The labels' own letters, 5 pixels high, so the picture needs no font.
struct LabelGlyph {
    char name;
    std::array<const char*, 5> rows;
};
constexpr int LabelHeight = 5;

const std::array<LabelGlyph, 23> LabelGlyphs {{
    {'0', {"###", "#.#", "#.#", "#.#", "###"}},
    {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}},
    {'3', {"###", "..#", "###", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}},
    {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}},
    {'7', {"###", "..#", "..#", "..#", "..#"}},
    {'8', {"###", "#.#", "###", "#.#", "###"}},
    {'9', {"###", "#.#", "###", "..#", "###"}},
    {'x', {"...", "#.#", ".#.", "#.#", "..."}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'C', {".##", "#..", "#..", "#..", ".##"}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}},
    {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
}};

const LabelGlyph& LabelGlyphOf(char name)
{
    return *std::find_if(
        LabelGlyphs.begin(), LabelGlyphs.end(), [name](const LabelGlyph& glyph) { return glyph.name == name; });
}

int Width(const LabelGlyph& glyph) { return static_cast<int>(std::string(glyph.rows[0]).size()); }

// In label pixels: the glyphs one pixel apart.
int LabelWidth(const std::string& text)
{
    int width = 0;
    for (char name : text) {
        width += Width(LabelGlyphOf(name)) + 1;
    }
    return std::max(0, width - 1);
}

void DrawSquare(Canvas& picture, int x, int y, int side)
{
    for (int dy = 0; dy < side; ++dy) {
        for (int dx = 0; dx < side; ++dx) {
            picture.Set(x + dx, y + dy, Pixel::Ink);
        }
    }
}

void DrawLabel(Canvas& picture, const std::string& text, int x, int y, int scale)
{
    for (char name : text) {
        const LabelGlyph& glyph = LabelGlyphOf(name);
        for (int r = 0; r < LabelHeight; ++r) {
            for (int c = 0; c < Width(glyph); ++c) {
                if (glyph.rows[static_cast<std::size_t>(r)][c] == '#') {
                    DrawSquare(picture, x + c * scale, y + r * scale, scale);
                }
            }
        }
        x += (Width(glyph) + 1) * scale;
    }
}

struct SizeResult {
    CellSize size;
    hangul::Reduction reduction; // auto's, holding merge's and decimation's too

    // What `reduce --method merge` makes.
    const hangul::Outcome& Merged() const { return reduction.fellBack ? reduction.decimation : *reduction.merge; }
};

// The picture, in units of scale pixels: a margin of Gap all round and
// between the parts; a heading row of label height; then a row a size,
// as high as the larger of its text and a label; in each row the size's
// label and the text decimated, merged and by auto, each column as wide as
// its widest part.
constexpr int Gap = 2;
const std::array<std::string, 3> Headings {"DECIMATE", "MERGE", "AUTO"};

Canvas SizesPicture(
    const hangul::Font& font, const std::vector<SizeResult>& results, const std::string& text, int scale)
{
    std::vector<std::array<Picture, Headings.size()>> texts;
    int labels = 0;
    int textWidth = 0;
    int rowsHeight = 0;
    for (const SizeResult& result : results) {
        const auto draw = [&](const hangul::Plan& plan) {
            return TextPicture(hangul::Typeface(hangul::Apply(font, plan)), text, scale);
        };
        texts.push_back(
            {draw(result.reduction.decimation.plan), draw(result.Merged().plan), draw(result.reduction.plan)});
        labels = std::max(labels, LabelWidth(hangul::SizeName(result.size)));
        textWidth = std::max(textWidth, static_cast<int>(texts.back()[0].Width()));
        rowsHeight += std::max(static_cast<int>(texts.back()[0].Height()), LabelHeight * scale) + Gap * scale;
    }
    const int labelX = Gap * scale;
    std::array<int, Headings.size()> columnX {};
    int x = labelX + (labels + Gap) * scale;
    for (std::size_t m = 0; m < Headings.size(); ++m) {
        columnX[m] = x;
        x += std::max(textWidth, LabelWidth(Headings[m]) * scale) + Gap * scale;
    }
    Canvas picture(x, (Gap + LabelHeight + Gap) * scale + rowsHeight, Pixel::Unused);
    for (std::size_t m = 0; m < Headings.size(); ++m) {
        DrawLabel(picture, Headings[m], columnX[m], Gap * scale, scale);
    }
    int y = (Gap + LabelHeight + Gap) * scale;
    for (std::size_t i = 0; i < results.size(); ++i) {
        DrawLabel(picture, hangul::SizeName(results[i].size), labelX, y, scale);
        for (std::size_t m = 0; m < Headings.size(); ++m) {
            picture.Paste(texts[i][m], columnX[m], y);
        }
        y += std::max(static_cast<int>(texts[i][0].Height()), LabelHeight * scale) + Gap * scale;
    }
    return picture;
}

// One method's columns: shared glyphs (marked), fused gaps, lost strokes and
// close pairs.
std::string Columns(const hangul::Outcome& outcome, const char* mark)
{
    char text[64];
    std::snprintf(text, sizeof text, " %7d%s %7ld %7ld %5zu", outcome.figures.sharedGlyphs, mark,
        outcome.figures.fusedGaps, outcome.figures.lostStrokes, outcome.legibility.closePairs.size());
    return text;
}

std::string Table(const std::vector<SizeResult>& results)
{
    std::string table;
    char line[200];
    std::snprintf(line, sizeof line, "%-5s %7s %-31s %-31s %s\n", "", "", " decimation", " merge", " auto");
    table += line;
    std::snprintf(line, sizeof line, "%-5s %7s", "size", "bytes");
    table += line;
    for (int m = 0; m < 3; ++m) {
        std::snprintf(line, sizeof line, " %7s  %7s %7s %5s", "shared", "fused", "lost", "close");
        table += line;
    }
    table += "\n";
    bool fellBack = false;
    for (const SizeResult& result : results) {
        const std::size_t bytes
            = hangul::CellCount * hangul::RowBytes(result.size) * static_cast<std::size_t>(result.size.height);
        std::snprintf(line, sizeof line, "%-5s %7zu", hangul::SizeName(result.size).c_str(), bytes);
        table += line + Columns(result.reduction.decimation, " ")
            + Columns(result.Merged(), result.reduction.fellBack ? "*" : " ")
            + Columns({result.reduction.plan, result.reduction.figures, result.reduction.legibility}, " ");
        // No trailing blank after the last column.
        while (table.back() == ' ') {
            table.pop_back();
        }
        table += "\n";
        fellBack = fellBack || result.reduction.fellBack;
    }
    table += "shared: syllables whose glyph another one has; fused: gaps between strokes left without\n"
             "background; lost: strokes left without ink (of the 11172 syllables' rows and columns);\n"
             "close: pairs of jamo cells of one set, clearly different at 16x16, that differ in at most\n"
             "2 pixels as shapes\n";
    if (fellBack) {
        table += "*: the best runs found share more glyphs than decimation, so merge decimates\n";
    }
    return table;
}

} // namespace

void RunSizes(const Request& request)
{
    const hangul::Font font = hangul::LoadFont(request.font, std::nullopt);
    const std::string text = request.shown.value_or(Pangram);
    hangul::DecodeUtf8(text); // refuses bad text before the long part
    const hangul::Syllables syllables(font);
    std::vector<SizeResult> results;
    for (const CellSize& size : request.sizes.empty() ? DefaultSizes : request.sizes) {
        results.push_back({size, hangul::Reduce(syllables, size, hangul::Method::Auto)});
    }
    if (!request.output.empty()) {
        WritePng(CanvasPicture(SizesPicture(font, results, text, request.scale.value_or(PngScale))), request.output);
    }
    Print(Table(results));
}

} // namespace hanfont
