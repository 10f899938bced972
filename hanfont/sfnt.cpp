// SPDX-License-Identifier: MIT
#include "hanfont/sfnt.hpp"

#include <algorithm>
#include <array>

#include "hanfont/version.hpp"
#include "hangul/font.hpp"
#include "hangul/typeface.hpp"
#include "hangul/utf8.hpp"

namespace hanfont::sfnt {

namespace {

constexpr std::uint32_t PostVersionWithoutNames = 0x00030000;
constexpr std::uint32_t HeadMagic = 0x5F0F3CF5;
constexpr std::uint32_t ChecksumTotal = 0xB1B0AFBA;
constexpr std::uint16_t HeadFlags = 0x000B; // baseline at y 0, left side bearing at xMin, whole ppem
// Created and modified: 2026-01-01 in seconds since 1904, fixed so that the
// same font always gives the same file.
constexpr std::uint32_t FontDate = 3850070400U;
constexpr std::int16_t LeftToRightAndNeutrals = 2;
constexpr std::uint16_t OS2Version = 4;
constexpr std::uint16_t RegularWeight = 400;
constexpr std::uint16_t NormalWidth = 5;
constexpr std::uint16_t RegularAndTypoMetrics = 0x0040 | 0x0080;
constexpr char VendorId[] = "NONE";
constexpr int BasicLatinRange = 0;
constexpr int CompatibilityJamoRange = 52;
constexpr int HangulSyllablesRange = 56;
constexpr int SpecialsRange = 69; // U+FFFD
constexpr std::uint16_t WindowsPlatform = 3;
constexpr std::uint16_t WindowsUnicodeBmp = 1;
constexpr std::uint16_t WindowsEnglishUs = 0x0409;
constexpr std::uint16_t UnicodePlatform = 0;
constexpr std::uint16_t UnicodeBmp = 3;
constexpr std::uint16_t CmapSegmentFormat = 4;
constexpr std::size_t LargestNameOffset = 0xFFFF; // lengths and offsets are 16-bit

enum NameId : std::uint16_t {
    CopyrightName = 0,
    FamilyName = 1,
    SubfamilyName = 2,
    UniqueName = 3,
    FullName = 4,
    VersionName = 5,
    PostScriptName = 6,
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

// The advances in full up to the last change of width; the rest share it.
std::size_t LongMetricsCount(const std::vector<HorizontalMetric>& metrics)
{
    std::size_t count = metrics.size();
    while (count > 1 && metrics[count - 2].advance == metrics[count - 1].advance) {
        --count;
    }
    return count;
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

} // namespace

Table& Table::Append(const Table& other)
{
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    return *this;
}

Table& Table::Append(const std::string& text)
{
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

void Table::PutU32(std::size_t at, std::uint32_t value)
{
    for (int b = 0; b < 4; ++b) {
        bytes_[at + static_cast<std::size_t>(b)] = static_cast<unsigned char>(value >> (24 - 8 * b));
    }
}

std::uint32_t Table::Checksum() const
{
    std::uint32_t sum = 0;
    const std::size_t whole = bytes_.size() / 4 * 4;
    const unsigned char* b = bytes_.data();
    for (std::size_t i = 0; i < whole; i += 4) {
        sum += static_cast<std::uint32_t>(b[i]) << 24 | static_cast<std::uint32_t>(b[i + 1]) << 16
            | static_cast<std::uint32_t>(b[i + 2]) << 8 | b[i + 3];
    }
    std::uint32_t word = 0;
    for (std::size_t i = whole; i < whole + 4; ++i) {
        word = word << 8 | (i < bytes_.size() ? b[i] : 0U);
    }
    return bytes_.size() > whole ? sum + word : sum;
}

Facts FactsOf(const hangul::Typeface& typeface, const ExportSet& set, int unitsPerPixel)
{
    Facts facts;
    facts.unitsPerPixel = unitsPerPixel;
    facts.height = typeface.Size().height;
    facts.descent = typeface.Descent() * unitsPerPixel;
    facts.ascent = facts.height * unitsPerPixel - facts.descent;
    facts.widestAdvance = set.widest * unitsPerPixel;
    facts.bounds = {0, -facts.descent, facts.widestAdvance, facts.ascent};
    facts.widestExtent = facts.widestAdvance;
    facts.averageWidth = set.averageTenths * unitsPerPixel / 10;
    facts.oneWidth = set.oneWidth;
    facts.codePages = KoreanWansungCodePage;
    facts.codePoints = set.codePoints;
    return facts;
}

// Format 4: one segment for each run of code points with consecutive ids,
// and the closing one at U+FFFF.
Table Cmap(const Facts& facts)
{
    struct Segment {
        unsigned start;
        unsigned end;
        unsigned firstId;
    };
    std::vector<Segment> segments;
    for (std::size_t i = 0; i < facts.codePoints.size(); ++i) {
        const auto cp = static_cast<unsigned>(facts.codePoints[i]);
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

Table Head(const Facts& facts)
{
    Table table;
    table.U16(1).U16(0).U32(Version1).U32(0).U32(HeadMagic).U16(HeadFlags);
    table.U16(static_cast<unsigned>(facts.height * facts.unitsPerPixel));
    table.U32(0).U32(FontDate).U32(0).U32(FontDate);
    table.I16(facts.bounds.xMin).I16(facts.bounds.yMin).I16(facts.bounds.xMax).I16(facts.bounds.yMax);
    table.U16(0).U16(static_cast<unsigned>(facts.height)).I16(LeftToRightAndNeutrals);
    table.I16(facts.indexToLocFormat).I16(0);
    return table;
}

Table Hhea(const Facts& facts, const std::vector<HorizontalMetric>& metrics)
{
    Table table;
    table.U32(Version1).I16(facts.ascent).I16(-facts.descent).I16(0);
    table.U16(static_cast<unsigned>(facts.widestAdvance)).I16(facts.leastLeftBearing).I16(facts.leastRightBearing);
    table.I16(facts.widestExtent);
    table.I16(1).I16(0).I16(0).I16(0).I16(0).I16(0).I16(0).I16(0);
    table.U16(static_cast<unsigned>(LongMetricsCount(metrics)));
    return table;
}

Table Hmtx(const std::vector<HorizontalMetric>& metrics)
{
    Table table;
    const std::size_t longMetrics = LongMetricsCount(metrics);
    table.Reserve(2 * (metrics.size() + longMetrics));
    for (std::size_t id = 0; id < metrics.size(); ++id) {
        if (id < longMetrics) {
            table.U16(static_cast<unsigned>(metrics[id].advance));
        }
        table.I16(metrics[id].leftBearing);
    }
    return table;
}

Table OS2(const Facts& facts)
{
    const int em = facts.height * facts.unitsPerPixel;
    const bool latin = std::any_of(facts.codePoints.begin(), facts.codePoints.end(),
        [](char32_t cp) { return cp > hangul::FirstLatin && cp <= hangul::LastLatin; });
    std::array<std::uint32_t, 4> ranges {};
    for (int bit : {CompatibilityJamoRange, HangulSyllablesRange, SpecialsRange}) {
        ranges[static_cast<std::size_t>(bit / 32)] |= 1U << (bit % 32);
    }
    if (latin) {
        ranges[0] |= 1U << BasicLatinRange;
    }
    Table table;
    table.U16(OS2Version).I16(facts.averageWidth).U16(RegularWeight).U16(NormalWidth).U16(0);
    // Sub- and superscripts at half size, below and above the baseline.
    table.I16(em / 2).I16(em / 2).I16(0).I16(facts.descent);
    table.I16(em / 2).I16(em / 2).I16(0).I16(em / 2);
    table.I16(facts.unitsPerPixel).I16(facts.ascent / 3); // strikeout
    table.I16(0); // family class
    for (int i = 0; i < 10; ++i) {
        table.U8(0); // PANOSE: any
    }
    for (std::uint32_t range : ranges) {
        table.U32(range);
    }
    table.Append(std::string(VendorId, 4)).U16(RegularAndTypoMetrics);
    table.U16(static_cast<unsigned>(facts.codePoints.front())).U16(static_cast<unsigned>(facts.codePoints.back()));
    table.I16(facts.ascent).I16(-facts.descent).I16(0);
    table.U16(static_cast<unsigned>(facts.ascent)).U16(static_cast<unsigned>(facts.descent));
    table.U32(facts.codePages).U32(0);
    table.I16(0).I16(0); // x-height and cap height: not measured
    table.U16(0).U16(' ').U16(0);
    return table;
}

Table Name(const Facts& facts, const std::string& family, const std::string& copyright)
{
    std::vector<std::pair<NameId, std::string>> names;
    if (!copyright.empty()) {
        names.emplace_back(CopyrightName, copyright);
    }
    names.emplace_back(FamilyName, family);
    names.emplace_back(SubfamilyName, "Regular");
    names.emplace_back(UniqueName, "hanfont: " + family + " " + std::to_string(facts.height));
    names.emplace_back(FullName, family);
    names.emplace_back(VersionName, std::string("Version ") + Version);
    names.emplace_back(PostScriptName, PostScriptNameOf(family));

    Table table;
    Table strings;
    table.U16(0).U16(static_cast<unsigned>(names.size())).U16(static_cast<unsigned>(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        const std::string encoded = Utf16(text);
        if (encoded.size() > LargestNameOffset || strings.Size() > LargestNameOffset) {
            throw hangul::Failure("the family and copyright are too long for the font's name table (each name at most "
                    + std::to_string(LargestNameOffset) + " bytes in UTF-16, all but the last within as many)",
                "");
        }
        table.U16(WindowsPlatform).U16(WindowsUnicodeBmp).U16(WindowsEnglishUs).U16(id);
        table.U16(static_cast<unsigned>(encoded.size())).U16(static_cast<unsigned>(strings.Size()));
        strings.Append(encoded);
    }
    return table.Append(strings);
}

Table Post(const Facts& facts)
{
    Table table;
    table.U32(PostVersionWithoutNames).U32(0);
    table.I16(-facts.descent / 2).I16(facts.unitsPerPixel);
    table.U32(facts.oneWidth ? 1 : 0).U32(0).U32(0).U32(0).U32(0);
    return table;
}

std::vector<unsigned char> Assemble(std::vector<std::pair<std::string, Table>> tables)
{
    std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto count = static_cast<unsigned>(tables.size());
    const SearchFields search = SearchFieldsOf(count);
    std::size_t total = 12 + 16 * tables.size();
    for (const auto& entry : tables) {
        total += (entry.second.Size() + 3) / 4 * 4;
    }
    Table font;
    font.Reserve(total);
    font.U32(Version1).U16(count).U16(16 * search.power).U16(search.log).U16(16 * count - 16 * search.power);
    std::size_t offset = 12 + 16 * tables.size();
    std::size_t headAt = 0;
    // Each table zero-padded to whole words: the font's sum is the
    // directory's and the tables'.
    std::uint32_t tablesSum = 0;
    for (const auto& [tag, table] : tables) {
        const std::uint32_t checksum = table.Checksum();
        tablesSum += checksum;
        font.Append(tag).U32(checksum).U32(static_cast<std::uint32_t>(offset));
        font.U32(static_cast<std::uint32_t>(table.Size()));
        headAt = tag == "head" ? offset : headAt;
        offset += (table.Size() + 3) / 4 * 4;
    }
    const std::uint32_t fontSum = font.Checksum() + tablesSum;
    for (const auto& entry : tables) {
        font.Append(entry.second);
        font.Extend((4 - font.Size() % 4) % 4);
    }
    constexpr std::size_t AdjustmentInHead = 8;
    font.PutU32(headAt + AdjustmentInHead, ChecksumTotal - fontSum);
    return font.Bytes();
}

} // namespace hanfont::sfnt
