// SPDX-License-Identifier: MIT
// ttf: outlines that FreeType, browsers and office programs draw exactly at
// the cell's pixel size. Rectangles of pixel runs, with every point on the
// pixel grid, scale to whole pixels at that size, so no hinting is needed;
// a token hinting program keeps FreeType from auto-hinting them.
#include "hanfont/ttf.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "hanfont/commands.hpp"
#include "hanfont/export.hpp"
#include "hanfont/load.hpp"
#include "hanfont/output.hpp"
#include "hanfont/sfnt.hpp"

namespace hanfont {

namespace {

// Design units a pixel: 16 is the least an em of one pixel may have, and it
// keeps a run of up to 15 pixels within a one-byte coordinate step.
constexpr int UnitsPerPixel = 16;
constexpr std::int16_t LongOffsets = 1;
constexpr std::uint8_t OnCurve = 0x01;
constexpr std::uint8_t XShort = 0x02;
constexpr std::uint8_t YShort = 0x04;
constexpr std::uint8_t RepeatFlag = 0x08;
constexpr std::uint8_t XSameOrPositive = 0x10;
constexpr std::uint8_t YSameOrPositive = 0x20;
constexpr int LargestShortStep = 0xFF;
constexpr std::uint16_t ArgsAreXyValues = 0x0002;
constexpr std::uint16_t MoreComponents = 0x0020;
constexpr std::int16_t CompositeContours = -1;
constexpr std::uint16_t GaspVersion = 1;
constexpr std::uint16_t GaspGridFit = 0x0001;
constexpr std::uint16_t GaspSymmetricGridFit = 0x0004;
constexpr std::uint16_t EverySize = 0xFFFF;
constexpr std::uint16_t TwoZones = 2;
// The hinting program: smart dropout control at every size (PUSHW 511,
// SCANCTRL, PUSHB 4, SCANTYPE). It keeps thin strokes at smaller sizes and
// changes nothing at the pixel size, where every pixel centre is inside.
constexpr std::array<unsigned char, 7> HintingProgram {0xB8, 0x01, 0xFF, 0x85, 0xB0, 0x04, 0x8D};
constexpr std::uint16_t HintingStack = 1;

int Units(int pixels) { return pixels * UnitsPerPixel; }

// Rows of pixels at and after top, columns [left, right).
struct Rectangle {
    int left;
    int right;
    int top;
    int bottom; // the last row, inclusive
};

// The ink as rectangles: each row's runs, a run merged with the one of the
// same columns in the row above.
std::vector<Rectangle> RectanglesOf(const hangul::Glyph& glyph, int height)
{
    const auto columns = static_cast<std::uint16_t>(0xFFFFU << (hangul::CellSide - glyph.width));
    std::vector<Rectangle> done;
    std::vector<Rectangle> open; // reaching the row above
    for (int r = 0; r < height; ++r) {
        const unsigned row = glyph.rows[static_cast<std::size_t>(r)] & columns;
        std::vector<Rectangle> next;
        for (int c = 0; c < hangul::CellSide;) {
            if ((row & (0x8000U >> c)) == 0) {
                ++c;
                continue;
            }
            const int left = c;
            while (c < hangul::CellSide && (row & (0x8000U >> c)) != 0) {
                ++c;
            }
            const auto above = std::find_if(open.begin(), open.end(),
                [&](const Rectangle& rectangle) { return rectangle.left == left && rectangle.right == c; });
            if (above != open.end()) {
                next.push_back({left, c, above->top, r});
                open.erase(above);
            } else {
                next.push_back({left, c, r, r});
            }
        }
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    std::sort(done.begin(), done.end(),
        [](const Rectangle& a, const Rectangle& b) { return std::make_pair(a.top, a.left) < std::make_pair(b.top, b.left); });
    return done;
}

struct Point {
    int x;
    int y;
};

// A glyph's entry in glyf, and what the other tables need of it.
struct OutlineGlyph {
    sfnt::Table data; // empty for a glyph without ink
    sfnt::Bounds bounds;
    int points = 0;
    int contours = 0;
    int components = 0;
};

void PutBounds(sfnt::Table& table, std::int16_t contours, const sfnt::Bounds& bounds)
{
    table.I16(contours).I16(bounds.xMin).I16(bounds.yMin).I16(bounds.xMax).I16(bounds.yMax);
}

// Each rectangle one clockwise contour of four on-curve points; the flags
// run-length coded, each step in one byte where it fits.
OutlineGlyph SimpleGlyph(const hangul::Glyph& glyph, int height, int ascent)
{
    OutlineGlyph outline;
    const std::vector<Rectangle> rectangles = RectanglesOf(glyph, height);
    if (rectangles.empty()) {
        return outline;
    }
    std::vector<Point> points;
    for (const Rectangle& r : rectangles) {
        const int x0 = Units(r.left);
        const int x1 = Units(r.right);
        const int yTop = Units(ascent - r.top);
        const int yBottom = Units(ascent - r.bottom - 1);
        points.insert(points.end(), {{x0, yBottom}, {x0, yTop}, {x1, yTop}, {x1, yBottom}});
    }
    sfnt::Bounds& bounds = outline.bounds;
    bounds = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& p : points) {
        bounds = {std::min(bounds.xMin, p.x), std::min(bounds.yMin, p.y), std::max(bounds.xMax, p.x),
            std::max(bounds.yMax, p.y)};
    }
    outline.points = static_cast<int>(points.size());
    outline.contours = static_cast<int>(rectangles.size());

    sfnt::Table& table = outline.data;
    PutBounds(table, static_cast<std::int16_t>(outline.contours), bounds);
    for (int c = 1; c <= outline.contours; ++c) {
        table.U16(static_cast<unsigned>(4 * c - 1));
    }
    table.U16(0); // no instructions
    std::vector<std::uint8_t> flags;
    sfnt::Table xs;
    sfnt::Table ys;
    auto step = [](int delta, std::uint8_t shortBit, std::uint8_t sameOrPositive, sfnt::Table& out) {
        if (delta == 0) {
            return sameOrPositive;
        }
        if (delta >= -LargestShortStep && delta <= LargestShortStep) {
            out.U8(static_cast<unsigned>(delta < 0 ? -delta : delta));
            return static_cast<std::uint8_t>(shortBit | (delta > 0 ? sameOrPositive : 0));
        }
        out.I16(delta);
        return std::uint8_t {0};
    };
    Point last {0, 0};
    for (const Point& p : points) {
        flags.push_back(static_cast<std::uint8_t>(
            OnCurve | step(p.x - last.x, XShort, XSameOrPositive, xs) | step(p.y - last.y, YShort, YSameOrPositive, ys)));
        last = p;
    }
    for (std::size_t i = 0; i < flags.size();) {
        std::size_t same = 1;
        while (i + same < flags.size() && flags[i + same] == flags[i] && same <= 0xFF) {
            ++same;
        }
        if (same > 1) {
            table.U8(flags[i] | RepeatFlag).U8(static_cast<unsigned>(same - 1));
        } else {
            table.U8(flags[i]);
        }
        i += same;
    }
    table.Append(xs).Append(ys);
    return outline;
}

// The glyphs of cells drawn over each other, unmoved: the cells are aligned.
OutlineGlyph CompositeGlyph(const std::vector<std::pair<int, const OutlineGlyph*>>& parts)
{
    OutlineGlyph outline;
    if (parts.empty()) {
        return outline;
    }
    sfnt::Bounds& bounds = outline.bounds;
    bounds = parts.front().second->bounds;
    for (const auto& part : parts) {
        const sfnt::Bounds& b = part.second->bounds;
        bounds = {std::min(bounds.xMin, b.xMin), std::min(bounds.yMin, b.yMin), std::max(bounds.xMax, b.xMax),
            std::max(bounds.yMax, b.yMax)};
        outline.points += part.second->points;
        outline.contours += part.second->contours;
    }
    outline.components = static_cast<int>(parts.size());
    PutBounds(outline.data, CompositeContours, bounds);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        outline.data.U16(ArgsAreXyValues | (i + 1 < parts.size() ? MoreComponents : 0));
        outline.data.U16(static_cast<unsigned>(parts[i].first)).U8(0).U8(0);
    }
    return outline;
}

sfnt::Table Maxp(const std::vector<OutlineGlyph>& glyphs)
{
    int points = 0;
    int contours = 0;
    int compositePoints = 0;
    int compositeContours = 0;
    int components = 0;
    for (const OutlineGlyph& glyph : glyphs) {
        if (glyph.components > 0) {
            compositePoints = std::max(compositePoints, glyph.points);
            compositeContours = std::max(compositeContours, glyph.contours);
            components = std::max(components, glyph.components);
        } else {
            points = std::max(points, glyph.points);
            contours = std::max(contours, glyph.contours);
        }
    }
    sfnt::Table table;
    table.U32(sfnt::Version1).U16(static_cast<unsigned>(glyphs.size()));
    table.U16(static_cast<unsigned>(points)).U16(static_cast<unsigned>(contours));
    table.U16(static_cast<unsigned>(compositePoints)).U16(static_cast<unsigned>(compositeContours));
    table.U16(TwoZones).U16(0).U16(0).U16(0).U16(0); // no twilight points, storage, functions or instruction defs
    table.U16(HintingStack).U16(0); // no glyph has instructions
    table.U16(static_cast<unsigned>(components)).U16(components > 0 ? 1 : 0);
    return table;
}

} // namespace

std::vector<unsigned char> TrueTypeFont(
    const hangul::Typeface& typeface, const std::string& family, const std::string& copyright)
{
    const ExportSet set = ExportGlyphs(typeface);
    const int height = typeface.Size().height;
    const int ascent = height - typeface.Descent();
    const hangul::Font& font = typeface.Cells();

    // Glyph 0 the box, then one a code point, then the cells in use.
    std::vector<OutlineGlyph> glyphs;
    glyphs.reserve(set.codePoints.size() + 1 + hangul::CellCount);
    glyphs.push_back(SimpleGlyph(typeface.Box(), height, ascent));
    std::array<int, hangul::CellCount> cellGlyph {};
    std::array<OutlineGlyph, hangul::CellCount> cellOutline {};
    auto nextCellId = static_cast<int>(set.codePoints.size() + 1);
    for (int cell = 0; cell < hangul::CellCount; ++cell) {
        cellOutline[static_cast<std::size_t>(cell)]
            = SimpleGlyph({typeface.Size().width, font.cells[static_cast<std::size_t>(cell)]}, height, ascent);
    }
    std::vector<int> cellsInUse;
    for (char32_t cp : set.codePoints) {
        const auto jamo = hangul::Decompose(cp);
        if (!jamo) {
            glyphs.push_back(SimpleGlyph(typeface.GlyphOf(cp), height, ascent));
            continue;
        }
        const hangul::SyllableCells cells = hangul::CellsOf(*jamo);
        std::vector<std::pair<int, const OutlineGlyph*>> parts;
        for (int cell : {cells.initial, cells.vowel, cells.final}) {
            if (cell < 0 || cellOutline[static_cast<std::size_t>(cell)].contours == 0) {
                continue;
            }
            int& id = cellGlyph[static_cast<std::size_t>(cell)];
            if (id == 0) {
                id = nextCellId++;
                cellsInUse.push_back(cell);
            }
            parts.emplace_back(id, &cellOutline[static_cast<std::size_t>(cell)]);
        }
        glyphs.push_back(CompositeGlyph(parts));
    }
    // Ids in order of first use; the glyphs follow in that order.
    for (int cell : cellsInUse) {
        glyphs.push_back(std::move(cellOutline[static_cast<std::size_t>(cell)]));
    }

    sfnt::Facts facts = sfnt::FactsOf(typeface, set, UnitsPerPixel);
    facts.codePages = sfnt::KoreanWansungCodePage | sfnt::KoreanJohabCodePage;
    facts.indexToLocFormat = LongOffsets;
    std::vector<sfnt::HorizontalMetric> metrics;
    metrics.reserve(glyphs.size());
    bool anyInk = false;
    sfnt::Bounds all {};
    sfnt::Table glyf;
    sfnt::Table loca;
    loca.Reserve(4 * (glyphs.size() + 1));
    for (std::size_t id = 0; id < glyphs.size(); ++id) {
        const OutlineGlyph& glyph = glyphs[id];
        const int advance = Units(id >= 1 && id <= set.codePoints.size() ? typeface.WidthOf(set.codePoints[id - 1])
                                                                         : typeface.Size().width);
        loca.U32(static_cast<std::uint32_t>(glyf.Size()));
        glyf.Append(glyph.data);
        if (glyf.Size() % 2 != 0) {
            glyf.U8(0);
        }
        if (glyph.data.Size() == 0) {
            metrics.push_back({advance, 0});
            continue;
        }
        const sfnt::Bounds& b = glyph.bounds;
        metrics.push_back({advance, b.xMin});
        if (!anyInk) {
            all = b;
            facts.leastLeftBearing = b.xMin;
            facts.leastRightBearing = advance - b.xMax;
            facts.widestExtent = b.xMax;
            anyInk = true;
        }
        all = {std::min(all.xMin, b.xMin), std::min(all.yMin, b.yMin), std::max(all.xMax, b.xMax),
            std::max(all.yMax, b.yMax)};
        facts.leastLeftBearing = std::min(facts.leastLeftBearing, b.xMin);
        facts.leastRightBearing = std::min(facts.leastRightBearing, advance - b.xMax);
        facts.widestExtent = std::max(facts.widestExtent, b.xMax);
    }
    loca.U32(static_cast<std::uint32_t>(glyf.Size()));
    facts.bounds = all;

    sfnt::Table prep;
    for (unsigned char byte : HintingProgram) {
        prep.U8(byte);
    }
    sfnt::Table gasp;
    gasp.U16(GaspVersion).U16(1).U16(EverySize).U16(GaspGridFit | GaspSymmetricGridFit);
    return sfnt::Assemble({{"OS/2", sfnt::OS2(facts)}, {"cmap", sfnt::Cmap(facts)}, {"gasp", std::move(gasp)},
        {"glyf", std::move(glyf)}, {"head", sfnt::Head(facts)}, {"hhea", sfnt::Hhea(facts, metrics)},
        {"hmtx", sfnt::Hmtx(metrics)}, {"loca", std::move(loca)}, {"maxp", Maxp(glyphs)},
        {"name", sfnt::Name(facts, family, copyright)}, {"post", sfnt::Post(facts)}, {"prep", std::move(prep)}});
}

void RunTtf(const Request& request)
{
    const hangul::Typeface typeface = LoadTypeface(request);
    WriteOutput(request.output, "TrueType font", TrueTypeFont(typeface, FamilyOf(request), request.copyright));
}

} // namespace hanfont
