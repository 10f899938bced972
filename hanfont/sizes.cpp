// SPDX-License-Identifier: MIT
// sizes: how a font fares at several sizes, decimated and merged, as a
// table and as a PNG of a text at every size both ways.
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

const std::array<LabelGlyph, 20> LabelGlyphs {{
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
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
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
    hangul::Reduction merge; // holds the decimation figures too
};

// The picture, in units of scale pixels: a margin of Gap all round and
// between the parts; a heading row of label height; then a row a size,
// as high as the larger of its text and a label; in each row the size's
// label, the text decimated, and the text merged, each column as wide as
// its widest part.
constexpr int Gap = 2;
const std::string DecimatedHeading = "DECIMATE";
const std::string MergedHeading = "MERGE";

Canvas SizesPicture(
    const hangul::Font& font, const std::vector<SizeResult>& results, const std::string& text, int scale)
{
    std::vector<Picture> decimated;
    std::vector<Picture> merged;
    int labels = 0;
    int textWidth = 0;
    int rowsHeight = 0;
    for (const SizeResult& result : results) {
        decimated.push_back(
            TextPicture(hangul::Typeface(hangul::Apply(font, hangul::DecimationPlan(result.size))), text, scale));
        merged.push_back(TextPicture(hangul::Typeface(hangul::Apply(font, result.merge.plan)), text, scale));
        labels = std::max(labels, LabelWidth(hangul::SizeName(result.size)));
        textWidth = std::max(textWidth, static_cast<int>(decimated.back().Width()));
        rowsHeight += std::max(static_cast<int>(decimated.back().Height()), LabelHeight * scale) + Gap * scale;
    }
    const int decimatedWidth = std::max(textWidth, LabelWidth(DecimatedHeading) * scale);
    const int mergedWidth = std::max(textWidth, LabelWidth(MergedHeading) * scale);
    const int labelX = Gap * scale;
    const int decimatedX = labelX + (labels + Gap) * scale;
    const int mergedX = decimatedX + decimatedWidth + Gap * scale;
    Canvas picture(mergedX + mergedWidth + Gap * scale, (Gap + LabelHeight + Gap) * scale + rowsHeight, Pixel::Unused);
    DrawLabel(picture, DecimatedHeading, decimatedX, Gap * scale, scale);
    DrawLabel(picture, MergedHeading, mergedX, Gap * scale, scale);
    int y = (Gap + LabelHeight + Gap) * scale;
    for (std::size_t i = 0; i < results.size(); ++i) {
        DrawLabel(picture, hangul::SizeName(results[i].size), labelX, y, scale);
        picture.Paste(decimated[i], decimatedX, y);
        picture.Paste(merged[i], mergedX, y);
        y += std::max(static_cast<int>(decimated[i].Height()), LabelHeight * scale) + Gap * scale;
    }
    return picture;
}

std::string Table(const std::vector<SizeResult>& results)
{
    std::string table;
    char line[160];
    std::snprintf(line, sizeof line, "%-5s %7s %-23s %s\n", "", "", "decimation", "merge");
    table += line;
    std::snprintf(line, sizeof line, "%-5s %7s %7s %7s %7s %7s  %7s %7s\n", "size", "bytes", "shared", "fused", "lost",
        "shared", "fused", "lost");
    table += line;
    bool fellBack = false;
    for (const SizeResult& result : results) {
        const hangul::Figures& decimation = result.merge.decimation;
        const hangul::Figures& merge = result.merge.figures;
        const std::size_t bytes
            = hangul::CellCount * hangul::RowBytes(result.size) * static_cast<std::size_t>(result.size.height);
        std::snprintf(line, sizeof line, "%-5s %7zu %7d %7ld %7ld %7d%s %7ld %7ld\n",
            hangul::SizeName(result.size).c_str(), bytes, decimation.sharedGlyphs, decimation.fusedGaps,
            decimation.lostStrokes, merge.sharedGlyphs, result.merge.fellBack ? "*" : " ", merge.fusedGaps,
            merge.lostStrokes);
        table += line;
        fellBack = fellBack || result.merge.fellBack;
    }
    table += "shared: syllables whose glyph another one has; fused: gaps between strokes left without\n"
             "background; lost: strokes left without ink (of the 11172 syllables' rows and columns)\n";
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
        results.push_back({size, hangul::Reduce(syllables, size, hangul::Method::Merge)});
    }
    if (!request.output.empty()) {
        WritePng(CanvasPicture(SizesPicture(font, results, text, request.scale.value_or(PngScale))), request.output);
    }
    Print(Table(results));
}

} // namespace hanfont
