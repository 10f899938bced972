// SPDX-License-Identifier: MIT
// sizes: how a font fares at several sizes, decimated, merged and reduced
// by auto, as a table and as a PNG of a text at every size all three ways.
#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "hanfont/commands.hpp"
#include "hanfont/picture.hpp"
#include "hanfont/png.hpp"
#include "hanfont/terminal.hpp"
#include "hangul/utf8.hpp"
#include "hangul/workers.hpp"

namespace hanfont {

namespace {

using hangul::CellSize;

const std::vector<CellSize> DefaultSizes {{16, 16}, {14, 14}, {12, 12}, {10, 12}, {10, 10}, {8, 14}, {8, 8}};
const char* const Pangram = "다람쥐 헌 쳇바퀴에 타고파";
constexpr int PngScale = 4;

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
// its widest part. It is drawn a line of text at a time, so its memory
// follows one line, not its area; its size is known before the fonts are.
// Sizes are in 64 bits: the text and the list of sizes are bounded by the
// command line, so no sum of them comes near 2^64.
constexpr int Gap = 2;
constexpr std::size_t Methods = 3;
const std::array<std::string, Methods> Headings {"DECIMATE", "MERGE", "AUTO"};

class SizesDrawing final : public Drawing {
public:
    SizesDrawing(const std::vector<CellSize>& sizes, const std::string& text, int scale)
        : sizes_(sizes)
        , scale_(static_cast<std::uint64_t>(scale))
    {
        lines_.emplace_back();
        for (char32_t ch : hangul::DecodeUtf8(text)) {
            if (ch == U'\n') {
                lines_.emplace_back();
            } else {
                lines_.back() += ch;
            }
        }
        std::uint64_t labels = 0;
        std::uint64_t textWidth = 0;
        std::uint64_t rowsHeight = 0;
        for (const CellSize& size : sizes_) {
            const hangul::Typeface blank {hangul::Font {size, {}}};
            std::uint64_t widest = 0;
            for (const std::u32string& line : lines_) {
                std::uint64_t width = 0;
                for (char32_t ch : line) {
                    width += static_cast<std::uint64_t>(blank.WidthOf(ch));
                }
                widest = std::max(widest, width * scale_);
            }
            textWidths_.push_back(widest);
            labels = std::max(labels, Pixels(LabelWidth(hangul::SizeName(size))));
            textWidth = std::max(textWidth, widest);
            rowsHeight += RowHeight(size) + Pixels(Gap);
        }
        std::uint64_t x = Pixels(Gap) + labels + Pixels(Gap);
        for (std::size_t m = 0; m < Methods; ++m) {
            columnX_[m] = x;
            columnWidth_[m] = std::max(textWidth, Pixels(LabelWidth(Headings[m])));
            x += columnWidth_[m] + Pixels(Gap);
        }
        width_ = x;
        height_ = Pixels(Gap + LabelHeight + Gap) + rowsHeight;
    }

    // The decimated, merged and auto font of each size, in the sizes' order.
    void SetFonts(std::vector<std::array<hangul::Typeface, Methods>> fonts) { fonts_ = std::move(fonts); }

    std::uint64_t Width() const override { return width_; }
    std::uint64_t Height() const override { return height_; }
    int BitsPerPixel() const override { return 2; }
    int LargestScale() const override { return static_cast<int>(scale_); }

    void Draw(const RowSink& sink) const override
    {
        BandStream stream(width_, BitsPerPixel(), sink);
        Picture heading;
        Gaps(heading);
        heading.StartBand(LabelHeight, static_cast<int>(scale_));
        std::uint64_t x = 0;
        for (std::size_t m = 0; m < Methods; ++m) {
            heading.AddFill(Pixel::Unused, columnX_[m] - x);
            AddLabel(heading, Headings[m], 0);
            x = columnX_[m] + Pixels(LabelWidth(Headings[m]));
        }
        heading.AddFill(Pixel::Unused, width_ - x);
        Gaps(heading);
        stream.Draw(heading);
        for (std::size_t i = 0; i < sizes_.size(); ++i) {
            const CellSize& size = sizes_[i];
            const std::string name = hangul::SizeName(size);
            const std::uint64_t labelWidth = Pixels(LabelWidth(name));
            int labelRow = 0;
            for (const std::u32string& line : lines_) {
                Picture band;
                band.StartBand(size.height, static_cast<int>(scale_));
                band.AddFill(Pixel::Unused, Pixels(Gap));
                if (labelRow < LabelHeight) {
                    AddLabel(band, name, labelRow);
                } else {
                    band.AddFill(Pixel::Unused, labelWidth);
                }
                labelRow += size.height;
                band.AddFill(Pixel::Unused, columnX_[0] - Pixels(Gap) - labelWidth);
                for (std::size_t m = 0; m < Methods; ++m) {
                    AddLine(band, fonts_[i][m], line, textWidths_[i], columnWidth_[m]);
                }
                stream.Draw(band);
            }
            Picture below;
            if (labelRow < LabelHeight) {
                // The label is taller than the text: the rest of it.
                below.StartBand(LabelHeight - labelRow, static_cast<int>(scale_));
                below.AddFill(Pixel::Unused, Pixels(Gap));
                AddLabel(below, name, labelRow);
                below.AddFill(Pixel::Unused, width_ - Pixels(Gap) - labelWidth);
            }
            below.StartBand(Gap, static_cast<int>(scale_));
            below.AddFill(Pixel::Unused, width_);
            stream.Draw(below);
        }
    }

private:
    std::uint64_t Pixels(int units) const { return static_cast<std::uint64_t>(units) * scale_; }

    std::uint64_t RowHeight(const CellSize& size) const
    {
        return std::max(static_cast<std::uint64_t>(lines_.size()) * Pixels(size.height), Pixels(LabelHeight));
    }

    void Gaps(Picture& picture) const
    {
        picture.StartBand(Gap, static_cast<int>(scale_));
        picture.AddFill(Pixel::Unused, width_);
    }

    void AddLabel(Picture& picture, const std::string& text, int firstRow) const
    {
        for (const Glyph& glyph : LabelGlyphs(text, firstRow)) {
            picture.AddGlyph(glyph.rows, glyph.width, Pixel::Unused);
        }
    }

    // A line of text on the background as wide as the widest line, then
    // unused pixels to the end of its column and the gap after it.
    void AddLine(Picture& picture, const hangul::Typeface& typeface, const std::u32string& line,
        std::uint64_t textWidth, std::uint64_t columnWidth) const
    {
        std::uint64_t drawn = 0;
        for (char32_t ch : line) {
            const Glyph glyph = typeface.GlyphOf(ch);
            picture.AddGlyph(glyph.rows, glyph.width);
            drawn += Pixels(glyph.width);
        }
        picture.AddFill(Pixel::Background, textWidth - drawn);
        picture.AddFill(Pixel::Unused, columnWidth - textWidth + Pixels(Gap));
    }

    std::vector<CellSize> sizes_;
    std::uint64_t scale_;
    std::vector<std::u32string> lines_;
    std::vector<std::uint64_t> textWidths_;
    std::array<std::uint64_t, Methods> columnX_ {};
    std::array<std::uint64_t, Methods> columnWidth_ {};
    std::uint64_t width_ = 0;
    std::uint64_t height_ = 0;
    std::vector<std::array<hangul::Typeface, Methods>> fonts_;
};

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
    const std::vector<CellSize>& sizes = request.sizes.empty() ? DefaultSizes : request.sizes;
    // Bad text and a picture too large are refused before the long part.
    hangul::DecodeUtf8(text);
    std::optional<SizesDrawing> drawing;
    if (!request.output.empty()) {
        drawing.emplace(sizes, text, request.scale.value_or(PngScale));
        CheckPngSize(*drawing, request.output);
    }
    const hangul::Syllables syllables(font);
    // The sizes share out over the threads, each result in its own slot: the
    // searches are serial in part, and a size is the same whoever makes it.
    // The smallest cells, whose searches take longest, start first, and the
    // threads done with the others help with their parallel steps.
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&sizes](std::size_t a, std::size_t b) {
        return sizes[a].width * sizes[a].height < sizes[b].width * sizes[b].height;
    });
    std::vector<SizeResult> results(sizes.size());
    hangul::OnWorkers(sizes.size(), [&](std::size_t k) {
        const std::size_t i = order[k];
        results[i] = {sizes[i], hangul::Reduce(syllables, sizes[i], hangul::Method::Auto)};
    });
    if (drawing) {
        std::vector<std::array<hangul::Typeface, Methods>> fonts;
        for (const SizeResult& result : results) {
            const auto typeface
                = [&font](const hangul::Plan& plan) { return hangul::Typeface(hangul::Apply(font, plan)); };
            fonts.push_back({typeface(result.reduction.decimation.plan), typeface(result.Merged().plan),
                typeface(result.reduction.plan)});
        }
        drawing->SetFonts(std::move(fonts));
        WritePng(*drawing, request.output);
    }
    Print(Table(results));
}

} // namespace hanfont
