// SPDX-License-Identifier: MIT
// sizes: how a font fares at several sizes, decimated and merged, as a
// table and as a PNG of a text at every size both ways.
#include <algorithm>
#include <optional>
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

struct SizeResult {
    CellSize size;
    hangul::Reduction merge; // holds the decimation figures too
};

// The picture, in units of scale pixels: a margin of Gap all round and
// between the parts; a heading row of label height; then a row a size,
// as high as the larger of its text and a label; in each row the size's
// label, the text decimated, and the text merged, each column as wide as
// its widest part. It is drawn a line of text at a time, so its memory
// follows one line, not its area; its size is known before the fonts are.
// Sizes are in 64 bits: the text and the list of sizes are bounded by the
// command line, so no sum of them comes near 2^64.
constexpr int Gap = 2;
const std::string DecimatedHeading = "DECIMATE";
const std::string MergedHeading = "MERGE";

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
        decimatedWidth_ = std::max(textWidth, Pixels(LabelWidth(DecimatedHeading)));
        mergedWidth_ = std::max(textWidth, Pixels(LabelWidth(MergedHeading)));
        decimatedX_ = Pixels(Gap) + labels + Pixels(Gap);
        mergedX_ = decimatedX_ + decimatedWidth_ + Pixels(Gap);
        width_ = mergedX_ + mergedWidth_ + Pixels(Gap);
        height_ = Pixels(Gap + LabelHeight + Gap) + rowsHeight;
    }

    // The decimated and the merged font of each size, in the sizes' order.
    void SetFonts(std::vector<std::pair<hangul::Typeface, hangul::Typeface>> fonts) { fonts_ = std::move(fonts); }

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
        heading.AddFill(Pixel::Unused, decimatedX_);
        AddLabel(heading, DecimatedHeading, 0);
        heading.AddFill(Pixel::Unused, mergedX_ - decimatedX_ - Pixels(LabelWidth(DecimatedHeading)));
        AddLabel(heading, MergedHeading, 0);
        heading.AddFill(Pixel::Unused, width_ - mergedX_ - Pixels(LabelWidth(MergedHeading)));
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
                band.AddFill(Pixel::Unused, decimatedX_ - Pixels(Gap) - labelWidth);
                AddLine(band, fonts_[i].first, line, textWidths_[i], decimatedWidth_);
                AddLine(band, fonts_[i].second, line, textWidths_[i], mergedWidth_);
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
    std::uint64_t decimatedWidth_ = 0;
    std::uint64_t mergedWidth_ = 0;
    std::uint64_t decimatedX_ = 0;
    std::uint64_t mergedX_ = 0;
    std::uint64_t width_ = 0;
    std::uint64_t height_ = 0;
    std::vector<std::pair<hangul::Typeface, hangul::Typeface>> fonts_;
};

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
    const std::vector<CellSize>& sizes = request.sizes.empty() ? DefaultSizes : request.sizes;
    // Bad text and a picture too large are refused before the long part.
    hangul::DecodeUtf8(text);
    std::optional<SizesDrawing> drawing;
    if (!request.output.empty()) {
        drawing.emplace(sizes, text, request.scale.value_or(PngScale));
        CheckPngSize(*drawing, request.output);
    }
    const hangul::Syllables syllables(font);
    std::vector<SizeResult> results;
    for (const CellSize& size : sizes) {
        results.push_back({size, hangul::Reduce(syllables, size, hangul::Method::Merge)});
    }
    if (drawing) {
        std::vector<std::pair<hangul::Typeface, hangul::Typeface>> fonts;
        for (const SizeResult& result : results) {
            fonts.emplace_back(hangul::Typeface(hangul::Apply(font, hangul::DecimationPlan(result.size))),
                hangul::Typeface(hangul::Apply(font, result.merge.plan)));
        }
        drawing->SetFonts(std::move(fonts));
        WritePng(*drawing, request.output);
    }
    Print(Table(results));
}

} // namespace hanfont
