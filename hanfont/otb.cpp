// SPDX-License-Identifier: MIT
// otb: the font as OpenType with one bitmap strike of the cell's size and no
// outlines (EBDT/EBLC), the form desktop text stacks load bitmap fonts in.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hanfont/commands.hpp"
#include "hanfont/export.hpp"
#include "hanfont/load.hpp"
#include "hanfont/output.hpp"
#include "hanfont/version.hpp"
#include "hangul/utf8.hpp"

namespace hanfont {

namespace {

// Design units a pixel: a whole number, so every metric is exact, and an em
// of 128 to 2,048 units for cells 1 to 16 pixels high.
constexpr int UnitsPerPixel = 128;
constexpr std::uint32_t Version1 = 0x00010000;
constexpr std::uint32_t Version2 = 0x00020000;
constexpr std::uint32_t MaxpVersionWithoutOutlines = 0x00005000;
constexpr std::uint32_t PostVersionWithoutNames = 0x00030000;
constexpr std::uint32_t HeadMagic = 0x5F0F3CF5;
constexpr std::uint32_t ChecksumTotal = 0xB1B0AFBA;
constexpr std::uint16_t HeadFlags = 0x000B; // baseline at y 0, left side bearing at x 0, whole ppem
// Created and modified: 2026-01-01 in seconds since 1904, fixed so that the
// same font always gives the same file.
constexpr std::uint32_t FontDate = 3850070400U;
constexpr std::uint16_t OS2Version = 4;
constexpr std::uint16_t RegularWeight = 400;
constexpr std::uint16_t NormalWidth = 5;
constexpr std::uint16_t RegularAndTypoMetrics = 0x0040 | 0x0080;
constexpr char VendorId[] = "NONE";
constexpr int BasicLatinRange = 0;
constexpr int CompatibilityJamoRange = 52;
constexpr int HangulSyllablesRange = 56;
constexpr int SpecialsRange = 69; // U+FFFD
constexpr std::uint32_t KoreanWansungCodePage = 1U << 19;
constexpr std::uint16_t WindowsPlatform = 3;
constexpr std::uint16_t WindowsUnicodeBmp = 1;
constexpr std::uint16_t WindowsEnglishUs = 0x0409;
constexpr std::uint16_t UnicodePlatform = 0;
constexpr std::uint16_t UnicodeBmp = 3;
constexpr std::uint16_t CmapSegmentFormat = 4;
constexpr std::uint16_t IndexConstantMetrics = 2; // one size and placement for a run of glyphs
constexpr std::uint16_t ImageBitAligned = 5; // bits of the rows without padding, metrics in EBLC
constexpr std::uint8_t OneBitDepth = 1;
constexpr std::int8_t HorizontalMetrics = 1;

enum NameId : std::uint16_t {
    CopyrightName = 0,
    FamilyName = 1,
    SubfamilyName = 2,
    UniqueName = 3,
    FullName = 4,
    VersionName = 5,
    PostScriptName = 6,
};

// A big-endian table under construction.
class Table {
public:
    Table& U8(unsigned value)
    {
        bytes_.push_back(static_cast<unsigned char>(value));
        return *this;
    }
    Table& U16(unsigned value) { return U8(value >> 8).U8(value); }
    Table& I16(int value) { return U16(static_cast<unsigned>(value) & 0xFFFF); }
    Table& U32(std::uint32_t value) { return U16(value >> 16).U16(value & 0xFFFF); }
    Table& Append(const Table& other)
    {
        bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
        return *this;
    }
    Table& Append(const std::string& text)
    {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    void PutU32(std::size_t at, std::uint32_t value)
    {
        for (int b = 0; b < 4; ++b) {
            bytes_[at + static_cast<std::size_t>(b)] = static_cast<unsigned char>(value >> (24 - 8 * b));
        }
    }
    std::size_t Size() const { return bytes_.size(); }
    const std::vector<unsigned char>& Bytes() const { return bytes_; }

    // The sum of the table's big-endian 32-bit words, zero-padded.
    std::uint32_t Checksum() const
    {
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < bytes_.size(); i += 4) {
            std::uint32_t word = 0;
            for (std::size_t b = 0; b < 4; ++b) {
                word = word << 8 | (i + b < bytes_.size() ? bytes_[i + b] : 0U);
            }
            sum += word;
        }
        return sum;
    }

private:
    std::vector<unsigned char> bytes_;
};

// The largest power of two not above count, and its log2: what the binary
// search fields of cmap and the table directory are made of.
struct SearchFields {
    unsigned power = 1;
    unsigned log = 0;
};

SearchFields SearchFieldsOf(unsigned count)
{
    SearchFields fields;
    while (fields.power * 2 <= count) {
        fields.power *= 2;
        ++fields.log;
    }
    return fields;
}

// What every table needs to know of the font.
struct Strike {
    int height; // pixels, also the ppem
    int ascent;
    int descent;
    int widest;
    int averageTenths;
    bool oneWidth;
    // The glyphs by id: 0 is .notdef (the box), then the exported ones.
    std::vector<hangul::Glyph> glyphs;
    std::vector<char32_t> codePoints; // of glyph id 1 on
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
// by row, padded to a whole byte at its end.
Table Ebdt(const Strike& strike)
{
    Table table;
    table.U32(Version2);
    for (const hangul::Glyph& glyph : strike.glyphs) {
        unsigned pending = 0;
        int bits = 0;
        for (int r = 0; r < strike.height; ++r) {
            for (int c = 0; c < glyph.width; ++c) {
                pending = pending << 1 | ((glyph.rows[static_cast<std::size_t>(r)] >> (15 - c)) & 1U);
                if (++bits == 8) {
                    table.U8(pending);
                    pending = 0;
                    bits = 0;
                }
            }
        }
        if (bits > 0) {
            table.U8(pending << (8 - bits));
        }
    }
    return table;
}

void LineMetrics(Table& table, const Strike& strike)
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
Table Eblc(const Strike& strike)
{
    constexpr std::uint32_t HeaderBytes = 8;
    constexpr std::uint32_t SizeRecordBytes = 48;
    constexpr std::uint32_t ArrayEntryBytes = 8;
    constexpr std::uint32_t SubtableBytes = 20;
    const std::vector<Run> runs = RunsOfWidth(strike);
    const auto count = static_cast<std::uint32_t>(runs.size());

    Table table;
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

// Format 4: one segment for each run of code points with consecutive ids,
// and the closing one at U+FFFF.
Table Cmap(const Strike& strike)
{
    struct Segment {
        unsigned start;
        unsigned end;
        unsigned firstId;
    };
    std::vector<Segment> segments;
    for (std::size_t i = 0; i < strike.codePoints.size(); ++i) {
        const auto cp = static_cast<unsigned>(strike.codePoints[i]);
        if (segments.empty() || segments.back().end + 1 != cp) {
            segments.push_back({cp, cp, static_cast<unsigned>(i + 1)});
        } else {
            segments.back().end = cp;
        }
    }
    segments.push_back({0xFFFF, 0xFFFF, 0});
    const auto segCount = static_cast<unsigned>(segments.size());
    const SearchFields search = SearchFieldsOf(segCount);

    Table subtable;
    subtable.U16(CmapSegmentFormat).U16(16 + 8 * segCount).U16(0);
    subtable.U16(2 * segCount).U16(2 * search.power).U16(search.log).U16(2 * segCount - 2 * search.power);
    for (const Segment& s : segments) {
        subtable.U16(s.end);
    }
    subtable.U16(0);
    for (const Segment& s : segments) {
        subtable.U16(s.start);
    }
    for (const Segment& s : segments) {
        subtable.U16((s.firstId - s.start) & 0xFFFF); // ids wrap modulo 65536
    }
    for (std::size_t s = 0; s < segments.size(); ++s) {
        subtable.U16(0);
    }

    constexpr unsigned SubtableOffset = 4 + 2 * 8;
    Table table;
    table.U16(0).U16(2);
    table.U16(UnicodePlatform).U16(UnicodeBmp).U32(SubtableOffset);
    table.U16(WindowsPlatform).U16(WindowsUnicodeBmp).U32(SubtableOffset);
    return table.Append(subtable);
}

Table Head(const Strike& strike)
{
    Table table;
    table.U16(1).U16(0).U32(Version1).U32(0).U32(HeadMagic).U16(HeadFlags);
    table.U16(static_cast<unsigned>(Units(strike.height)));
    table.U32(0).U32(FontDate).U32(0).U32(FontDate);
    table.I16(0).I16(-Units(strike.descent)).I16(Units(strike.widest)).I16(Units(strike.ascent));
    table.U16(0).U16(static_cast<unsigned>(strike.height)).I16(2).I16(0).I16(0);
    return table;
}

// The advances in full up to the last change of width; the rest share it.
std::size_t LongMetricsCount(const Strike& strike)
{
    std::size_t count = strike.glyphs.size();
    while (count > 1 && strike.glyphs[count - 2].width == strike.glyphs[count - 1].width) {
        --count;
    }
    return count;
}

Table Hhea(const Strike& strike)
{
    Table table;
    table.U32(Version1).I16(Units(strike.ascent)).I16(-Units(strike.descent)).I16(0);
    table.U16(static_cast<unsigned>(Units(strike.widest))).I16(0).I16(0).I16(Units(strike.widest));
    table.I16(1).I16(0).I16(0).I16(0).I16(0).I16(0).I16(0).I16(0);
    table.U16(static_cast<unsigned>(LongMetricsCount(strike)));
    return table;
}

Table Hmtx(const Strike& strike)
{
    Table table;
    const std::size_t longMetrics = LongMetricsCount(strike);
    for (std::size_t id = 0; id < strike.glyphs.size(); ++id) {
        if (id < longMetrics) {
            table.U16(static_cast<unsigned>(Units(strike.glyphs[id].width)));
        }
        table.I16(0); // left side bearing
    }
    return table;
}

Table Maxp(const Strike& strike)
{
    Table table;
    table.U32(MaxpVersionWithoutOutlines).U16(static_cast<unsigned>(strike.glyphs.size()));
    return table;
}

Table OS2(const Strike& strike)
{
    const int em = Units(strike.height);
    const bool latin = std::any_of(strike.codePoints.begin(), strike.codePoints.end(),
        [](char32_t cp) { return cp > hangul::FirstLatin && cp <= hangul::LastLatin; });
    std::array<std::uint32_t, 4> ranges {};
    for (int bit : {CompatibilityJamoRange, HangulSyllablesRange, SpecialsRange}) {
        ranges[static_cast<std::size_t>(bit / 32)] |= 1U << (bit % 32);
    }
    if (latin) {
        ranges[0] |= 1U << BasicLatinRange;
    }
    Table table;
    table.U16(OS2Version).I16(strike.averageTenths * UnitsPerPixel / 10).U16(RegularWeight).U16(NormalWidth).U16(0);
    // Sub- and superscripts at half size, below and above the baseline.
    table.I16(em / 2).I16(em / 2).I16(0).I16(Units(strike.descent));
    table.I16(em / 2).I16(em / 2).I16(0).I16(em / 2);
    table.I16(UnitsPerPixel).I16(Units(strike.ascent) / 3); // strikeout
    table.I16(0); // family class
    for (int i = 0; i < 10; ++i) {
        table.U8(0); // PANOSE: any
    }
    for (std::uint32_t range : ranges) {
        table.U32(range);
    }
    table.Append(std::string(VendorId, 4)).U16(RegularAndTypoMetrics);
    table.U16(static_cast<unsigned>(strike.codePoints.front())).U16(static_cast<unsigned>(strike.codePoints.back()));
    table.I16(Units(strike.ascent)).I16(-Units(strike.descent)).I16(0);
    table.U16(static_cast<unsigned>(Units(strike.ascent))).U16(static_cast<unsigned>(Units(strike.descent)));
    table.U32(KoreanWansungCodePage).U32(0);
    table.I16(0).I16(0); // x-height and cap height: not measured
    table.U16(0).U16(' ').U16(0);
    return table;
}

std::string Utf16(const std::string& utf8)
{
    std::string encoded;
    auto unit = [&encoded](unsigned value) {
        encoded += static_cast<char>(value >> 8);
        encoded += static_cast<char>(value & 0xFF);
    };
    for (char32_t cp : hangul::DecodeUtf8(utf8)) {
        if (cp < 0x10000) {
            unit(cp);
        } else {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return encoded;
}

// The family without what a PostScript name may not hold.
std::string PostScriptNameOf(const std::string& family)
{
    std::string name;
    for (char ch : family) {
        if (ch > ' ' && ch < 0x7F && std::string("[](){}<>/%").find(ch) == std::string::npos) {
            name += ch;
        }
    }
    return (name.empty() ? "hanfont" : name) + "-Regular";
}

Table Name(const Strike& strike, const std::string& family, const std::string& copyright)
{
    std::vector<std::pair<NameId, std::string>> names;
    if (!copyright.empty()) {
        names.emplace_back(CopyrightName, copyright);
    }
    names.emplace_back(FamilyName, family);
    names.emplace_back(SubfamilyName, "Regular");
    names.emplace_back(UniqueName, "hanfont: " + family + " " + std::to_string(strike.height));
    names.emplace_back(FullName, family);
    names.emplace_back(VersionName, std::string("Version ") + Version);
    names.emplace_back(PostScriptName, PostScriptNameOf(family));

    Table table;
    Table strings;
    table.U16(0).U16(static_cast<unsigned>(names.size())).U16(static_cast<unsigned>(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        const std::string encoded = Utf16(text);
        table.U16(WindowsPlatform).U16(WindowsUnicodeBmp).U16(WindowsEnglishUs).U16(id);
        table.U16(static_cast<unsigned>(encoded.size())).U16(static_cast<unsigned>(strings.Size()));
        strings.Append(encoded);
    }
    return table.Append(strings);
}

Table Post(const Strike& strike)
{
    Table table;
    table.U32(PostVersionWithoutNames).U32(0);
    table.I16(-Units(strike.descent) / 2).I16(UnitsPerPixel);
    table.U32(strike.oneWidth ? 1 : 0).U32(0).U32(0).U32(0).U32(0);
    return table;
}

// The table directory and the tables, each at a 4-byte boundary, with the
// checksums and head's whole-font adjustment.
std::vector<unsigned char> Assemble(std::vector<std::pair<std::string, Table>> tables)
{
    std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto count = static_cast<unsigned>(tables.size());
    const SearchFields search = SearchFieldsOf(count);
    Table font;
    font.U32(Version1).U16(count).U16(16 * search.power).U16(search.log).U16(16 * count - 16 * search.power);
    std::size_t offset = 12 + 16 * tables.size();
    std::size_t headAt = 0;
    for (const auto& [tag, table] : tables) {
        font.Append(tag).U32(table.Checksum()).U32(static_cast<std::uint32_t>(offset));
        font.U32(static_cast<std::uint32_t>(table.Size()));
        headAt = tag == "head" ? offset : headAt;
        offset += (table.Size() + 3) / 4 * 4;
    }
    for (const auto& entry : tables) {
        font.Append(entry.second);
        while (font.Size() % 4 != 0) {
            font.U8(0);
        }
    }
    constexpr std::size_t AdjustmentInHead = 8;
    font.PutU32(headAt + AdjustmentInHead, ChecksumTotal - font.Checksum());
    return font.Bytes();
}

} // namespace

void WriteOtb(const hangul::Typeface& typeface, const std::string& family, const std::string& copyright,
    const std::string& output)
{
    const ExportSet set = ExportGlyphs(typeface);
    Strike strike {typeface.Size().height, typeface.Size().height - typeface.Descent(), typeface.Descent(), set.widest,
        set.averageTenths, set.oneWidth, {typeface.Box()}, {}};
    strike.codePoints = set.codePoints;
    for (char32_t cp : set.codePoints) {
        strike.glyphs.push_back(typeface.GlyphOf(cp));
    }
    WriteOutput(output, "OpenType font",
        Assemble({{"EBDT", Ebdt(strike)}, {"EBLC", Eblc(strike)}, {"OS/2", OS2(strike)}, {"cmap", Cmap(strike)},
            {"head", Head(strike)}, {"hhea", Hhea(strike)}, {"hmtx", Hmtx(strike)}, {"maxp", Maxp(strike)},
            {"name", Name(strike, family, copyright)}, {"post", Post(strike)}}));
}

void RunOtb(const Request& request) { WriteOtb(LoadTypeface(request), FamilyOf(request), request.copyright, request.output); }

} // namespace hanfont
