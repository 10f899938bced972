// SPDX-License-Identifier: MIT
// otb: the font as OpenType with one bitmap strike of the cell's size and no
// outlines (EBDT/EBLC), the form desktop text stacks load bitmap fonts in.
#include "hanfont/otb.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hanfont/commands.hpp"
#include "hanfont/export.hpp"
#include "hanfont/load.hpp"
#include "hanfont/output.hpp"
#include "hanfont/sfnt.hpp"

namespace hanfont {

namespace {

// Design units a pixel: a whole number, so every metric is exact, and an em
// of 128 to 2,048 units for cells 1 to 16 pixels high.
constexpr int UnitsPerPixel = 128;
constexpr std::uint32_t Version2 = 0x00020000;
constexpr std::uint32_t MaxpVersionWithoutOutlines = 0x00005000;
constexpr std::uint16_t IndexConstantMetrics = 2; // one size and placement for a run of glyphs
constexpr std::uint16_t ImageBitAligned = 5; // bits of the rows without padding, metrics in EBLC
constexpr std::uint8_t OneBitDepth = 1;
constexpr std::int8_t HorizontalMetrics = 1;

// What the bitmap tables need to know of the font.
struct Strike {
    int height; // pixels, also the ppem
    int ascent;
    int descent;
    int widest;
    // The glyphs by id: 0 is .notdef (the box), then the exported ones.
    std::vector<hangul::Glyph> glyphs;
};

int Units(int pixels) { return pixels * UnitsPerPixel; }

// A run of glyph ids that share a width.
struct Run {
    std::size_t first;
    std::size_t last;
    int width;
};

std::vector<Run> RunsOfWidth(const Strike& strike)
{
    std::vector<Run> runs;
    for (std::size_t id = 0; id < strike.glyphs.size(); ++id) {
        const int width = strike.glyphs[id].width;
        if (runs.empty() || runs.back().width != width) {
            runs.push_back({id, id, width});
        } else {
            runs.back().last = id;
        }
    }
    return runs;
}

std::size_t ImageBytes(int width, int height) { return (static_cast<std::size_t>(width * height) + 7) / 8; }

// The bitmaps one after the other, each the glyph's width x height bits row
// by row, padded to a whole byte at its end. Whole rows go into a bit queue
// and whole bytes come out of it.
sfnt::Table Ebdt(const Strike& strike)
{
    std::size_t total = 4; // the version
    for (const hangul::Glyph& glyph : strike.glyphs) {
        total += ImageBytes(glyph.width, strike.height);
    }
    sfnt::Table table;
    table.U32(Version2);
    unsigned char* out = table.Extend(total - 4);
    for (const hangul::Glyph& glyph : strike.glyphs) {
        const int dropped = hangul::CellSide - glyph.width;
        std::uint32_t queue = 0; // the pending bits at its low end
        int bits = 0;
        for (int r = 0; r < strike.height; ++r) {
            queue = queue << glyph.width | static_cast<std::uint32_t>(glyph.rows[static_cast<std::size_t>(r)] >> dropped);
            bits += glyph.width;
            while (bits >= 8) {
                bits -= 8;
                *out++ = static_cast<unsigned char>(queue >> bits);
            }
        }
        if (bits > 0) {
            *out++ = static_cast<unsigned char>(queue << (8 - bits));
        }
    }
    return table;
}

void LineMetrics(sfnt::Table& table, const Strike& strike)
{
    table.U8(static_cast<unsigned>(strike.ascent))
        .U8(static_cast<unsigned>(-strike.descent) & 0xFF)
        .U8(static_cast<unsigned>(strike.widest))
        .U8(1) // caret slope: upright
        .U8(0)
        .U8(0) // caret offset
        .U8(0) // least left side bearing
        .U8(0) // least space after a glyph
        .U8(static_cast<unsigned>(strike.ascent))
        .U8(static_cast<unsigned>(-strike.descent) & 0xFF)
        .U8(0)
        .U8(0);
}

// One strike; each run of one width is an index subtable of constant
// metrics over bit-aligned images.
sfnt::Table Eblc(const Strike& strike)
{
    constexpr std::uint32_t HeaderBytes = 8;
    constexpr std::uint32_t SizeRecordBytes = 48;
    constexpr std::uint32_t ArrayEntryBytes = 8;
    constexpr std::uint32_t SubtableBytes = 20;
    const std::vector<Run> runs = RunsOfWidth(strike);
    const auto count = static_cast<std::uint32_t>(runs.size());

    sfnt::Table table;
    table.U32(Version2).U32(1);
    table.U32(HeaderBytes + SizeRecordBytes).U32(count * (ArrayEntryBytes + SubtableBytes)).U32(count).U32(0);
    LineMetrics(table, strike); // horizontal
    LineMetrics(table, strike); // vertical: unused, the same
    table.U16(0).U16(static_cast<unsigned>(strike.glyphs.size() - 1));
    table.U8(static_cast<unsigned>(strike.height))
        .U8(static_cast<unsigned>(strike.height))
        .U8(OneBitDepth)
        .U8(HorizontalMetrics);
    for (std::uint32_t k = 0; k < count; ++k) {
        table.U16(static_cast<unsigned>(runs[k].first))
            .U16(static_cast<unsigned>(runs[k].last))
            .U32(count * ArrayEntryBytes + k * SubtableBytes);
    }
    std::uint32_t imageOffset = 4; // past EBDT's version
    for (const Run& run : runs) {
        const auto imageSize = static_cast<std::uint32_t>(ImageBytes(run.width, strike.height));
        table.U16(IndexConstantMetrics).U16(ImageBitAligned).U32(imageOffset).U32(imageSize);
        // Big glyph metrics: the bitmap fills the cell from its top.
        table.U8(static_cast<unsigned>(strike.height))
            .U8(static_cast<unsigned>(run.width))
            .U8(0)
            .U8(static_cast<unsigned>(strike.ascent))
            .U8(static_cast<unsigned>(run.width))
            .U8(static_cast<unsigned>(-(run.width / 2)) & 0xFF)
            .U8(0)
            .U8(static_cast<unsigned>(strike.height));
        imageOffset += imageSize * static_cast<std::uint32_t>(run.last - run.first + 1);
    }
    return table;
}

} // namespace

void WriteOtb(const hangul::Typeface& typeface, const std::string& family, const std::string& copyright,
    const std::string& output)
{
    const ExportSet set = ExportGlyphs(typeface);
    Strike strike {typeface.Size().height, typeface.Size().height - typeface.Descent(), typeface.Descent(), set.widest,
        {typeface.Box()}};
    strike.glyphs.reserve(set.codePoints.size() + 1);
    for (char32_t cp : set.codePoints) {
        strike.glyphs.push_back(typeface.GlyphOf(cp));
    }
    const sfnt::Facts facts = sfnt::FactsOf(typeface, set, UnitsPerPixel);
    std::vector<sfnt::HorizontalMetric> metrics;
    metrics.reserve(strike.glyphs.size());
    for (const hangul::Glyph& glyph : strike.glyphs) {
        metrics.push_back({Units(glyph.width), 0});
    }
    sfnt::Table maxp;
    maxp.U32(MaxpVersionWithoutOutlines).U16(static_cast<unsigned>(strike.glyphs.size()));
    WriteOutput(output, "OpenType font",
        sfnt::Assemble({{"EBDT", Ebdt(strike)}, {"EBLC", Eblc(strike)}, {"OS/2", sfnt::OS2(facts)},
            {"cmap", sfnt::Cmap(facts)}, {"head", sfnt::Head(facts)}, {"hhea", sfnt::Hhea(facts, metrics)},
            {"hmtx", sfnt::Hmtx(metrics)}, {"maxp", std::move(maxp)},
            {"name", sfnt::Name(facts, family, copyright)}, {"post", sfnt::Post(facts)}}));
}

void RunOtb(const Request& request) { WriteOtb(LoadTypeface(request), FamilyOf(request), request.copyright, request.output); }

} // namespace hanfont
