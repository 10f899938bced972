// SPDX-License-Identifier: MIT
#include "hangul/legibility.hpp"

#include <algorithm>
#include <array>

#include "hangul/reduce_lines.hpp"

namespace hangul {

using namespace lines;

namespace {

// The jamo of each group by index (index 0, the blank fill cell, unnamed).
const std::array<const char*, Initials + 1> InitialNames {"", "ㄱ", "ㄲ", "ㄴ", "ㄷ", "ㄸ", "ㄹ", "ㅁ", "ㅂ", "ㅃ",
    "ㅅ", "ㅆ", "ㅇ", "ㅈ", "ㅉ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};
const std::array<const char*, Vowels + 1> VowelNames {"", "ㅏ", "ㅐ", "ㅑ", "ㅒ", "ㅓ", "ㅔ", "ㅕ", "ㅖ", "ㅗ", "ㅘ",
    "ㅙ", "ㅚ", "ㅛ", "ㅜ", "ㅝ", "ㅞ", "ㅟ", "ㅠ", "ㅡ", "ㅢ", "ㅣ"};
const std::array<const char*, Finals + 1> FinalNames {"", "ㄱ", "ㄲ", "ㄳ", "ㄴ", "ㄵ", "ㄶ", "ㄷ", "ㄹ", "ㄺ", "ㄻ",
    "ㄼ", "ㄽ", "ㄾ", "ㄿ", "ㅀ", "ㅁ", "ㅂ", "ㅄ", "ㅅ", "ㅆ", "ㅇ", "ㅈ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};

// A glyph cropped to its ink: rows from the top of the ink, the leftmost
// ink column at bit 15.
struct Shape {
    Rows rows {};
    int width = 0;
    int height = 0;
};

Shape Crop(const Rows& glyph)
{
    Shape shape;
    unsigned columns = 0;
    int top = CellSide;
    int bottom = -1;
    for (int r = 0; r < CellSide; ++r) {
        const unsigned row = glyph[static_cast<std::size_t>(r)];
        if (row != 0) {
            top = std::min(top, r);
            bottom = r;
            columns |= row;
        }
    }
    if (bottom < 0) {
        return shape;
    }
    const int left = __builtin_clz(columns) - (32 - CellSide);
    const int right = CellSide - 1 - __builtin_ctz(columns);
    shape.width = right - left + 1;
    shape.height = bottom - top + 1;
    for (int r = top; r <= bottom; ++r) {
        shape.rows[static_cast<std::size_t>(r - top)] = static_cast<Line>(glyph[static_cast<std::size_t>(r)] << left);
    }
    return shape;
}

// The shape with rows pair and pair + 1 ORed into one (none when pair is
// -1).
Shape OrRowPair(const Shape& shape, int pair)
{
    if (pair < 0) {
        return shape;
    }
    Shape out = shape;
    out.rows[static_cast<std::size_t>(pair)] |= shape.rows[static_cast<std::size_t>(pair + 1)];
    std::copy(shape.rows.begin() + pair + 2, shape.rows.begin() + shape.height, out.rows.begin() + pair + 1);
    out.rows[static_cast<std::size_t>(shape.height - 1)] = 0;
    --out.height;
    return out;
}

// A line with columns pair and pair + 1 ORed into one (none when pair is -1).
Line OrColumnPair(Line line, int pair)
{
    if (pair < 0) {
        return line;
    }
    return static_cast<Line>((line & SpanMask(0, pair)) | ((line << 1) & SpanMask(pair, CellSide - 1)));
}

// The distance, or enough when it is at least that: a caller that only
// asks whether shapes are close stops counting once they are not.
int Distance(const Shape& x, const Shape& y, int enough = FarShapes)
{
    if (x.height == 0 || y.height == 0) {
        return x.height == y.height ? 0 : enough;
    }
    if (std::abs(x.height - y.height) > ShapeSlack || std::abs(x.width - y.width) > ShapeSlack) {
        return enough;
    }
    // With a slack of one, the longer shape ORs one pair of adjacent rows
    // (or columns) together, any pair.
    static_assert(ShapeSlack == 1, "ORing down by one pair");
    const bool xTaller = x.height > y.height;
    const bool yTaller = y.height > x.height;
    const bool xWider = x.width > y.width;
    const bool yWider = y.width > x.width;
    const int height = std::min(x.height, y.height);
    int best = enough;
    for (int rowPair = xTaller || yTaller ? 0 : -1; rowPair < std::max(x.height, y.height) - 1; ++rowPair) {
        const Shape rx = OrRowPair(x, xTaller ? rowPair : -1);
        const Shape ry = OrRowPair(y, yTaller ? rowPair : -1);
        for (int columnPair = xWider || yWider ? 0 : -1; columnPair < std::max(x.width, y.width) - 1; ++columnPair) {
            int apart = 0;
            for (int r = 0; r < height && apart < best; ++r) {
                const Line lx = OrColumnPair(rx.rows[static_cast<std::size_t>(r)], xWider ? columnPair : -1);
                const Line ly = OrColumnPair(ry.rows[static_cast<std::size_t>(r)], yWider ? columnPair : -1);
                apart += Popcount(static_cast<unsigned>(lx ^ ly));
            }
            best = std::min(best, apart);
            if (columnPair < 0) {
                break;
            }
        }
        if (rowPair < 0) {
            break;
        }
    }
    return best;
}

// The group and set of set index 0-15, and its name.
std::string SetName(int set, const SetGroup*& group)
{
    int first = 0;
    for (std::size_t g = 0; g < Groups.size(); ++g) {
        if (set < first + Groups[g].sets) {
            group = &Groups[g];
            static const std::array<const char*, 3> Names {"initial", "vowel", "final"};
            return std::string(Names[g]) + " set " + std::to_string(set - first + 1);
        }
        first += Groups[g].sets;
    }
    return {};
}

const char* JamoName(const SetGroup& group, int index)
{
    if (&group == &Groups[0]) {
        return InitialNames[static_cast<std::size_t>(index)];
    }
    return &group == &Groups[1] ? VowelNames[static_cast<std::size_t>(index)]
                                : FinalNames[static_cast<std::size_t>(index)];
}

} // namespace

int ShapeDistance(const Rows& a, const Rows& b) { return Distance(Crop(a), Crop(b)); }

int Holes(const Rows& glyph, const CellSize& size)
{
    // Padded by a background pixel all round: bit 0 and bit width + 1, rows
    // 0 and height + 1; background reached from the pad is not a hole.
    const int height = size.height + 2;
    const std::uint32_t full = (std::uint32_t {1} << (size.width + 2)) - 1;
    std::array<std::uint32_t, CellSide + 2> background {};
    std::array<std::uint32_t, CellSide + 2> reached {};
    background[0] = full;
    background[static_cast<std::size_t>(height - 1)] = full;
    for (int r = 0; r < size.height; ++r) {
        const std::uint32_t ink = std::uint32_t {glyph[static_cast<std::size_t>(r)]} >> (CellSide - size.width) << 1;
        background[static_cast<std::size_t>(r + 1)] = full & ~ink;
    }
    const auto fill = [&](std::array<std::uint32_t, CellSide + 2>& region) {
        for (bool grew = true; grew;) {
            grew = false;
            for (int r = 0; r < height; ++r) {
                const auto i = static_cast<std::size_t>(r);
                std::uint32_t next = region[i] | region[i] << 1 | region[i] >> 1;
                next |= r > 0 ? region[i - 1] : 0;
                next |= r + 1 < height ? region[i + 1] : 0;
                next &= background[i];
                grew = grew || next != region[i];
                region[i] = next;
            }
        }
    };
    reached[0] = full;
    fill(reached);
    int holes = 0;
    for (int r = 1; r < height - 1; ++r) {
        const auto i = static_cast<std::size_t>(r);
        while ((background[i] & ~reached[i]) != 0) {
            std::array<std::uint32_t, CellSide + 2> hole {};
            const std::uint32_t open = background[i] & ~reached[i];
            hole[i] = open & (~open + 1);
            fill(hole);
            for (std::size_t k = 0; k < hole.size(); ++k) {
                reached[k] |= hole[k];
            }
            ++holes;
        }
    }
    return holes;
}

Crossings MostCrossings(const Rows& glyph)
{
    Crossings most;
    const Rows columns = Transpose(glyph);
    for (std::size_t i = 0; i < glyph.size(); ++i) {
        most.row = std::max(most.row, Popcount(RunStarts(glyph[i])));
        most.column = std::max(most.column, Popcount(RunStarts(columns[i])));
    }
    return most;
}

std::string Describe(const CellPair& pair)
{
    const SetGroup* group = nullptr;
    std::string text = SetName(pair.set, group) + ": ";
    text += std::string(JamoName(*group, pair.first)) + "/" + JamoName(*group, pair.second);
    return text + " differ in " + std::to_string(pair.apart) + (pair.apart == 1 ? " pixel" : " pixels");
}

CellShapes::CellShapes(const Font& font)
    : font_(font)
{
    std::vector<Shape> shapes;
    shapes.reserve(font.cells.size());
    for (const Rows& cell : font.cells) {
        shapes.push_back(Crop(cell));
    }
    int set = 0;
    for (const SetGroup& group : Groups) {
        for (int s = 0; s < group.sets; ++s, ++set) {
            const int base = FirstCellOfSet(group, s);
            for (int i = 1; i < group.cellsPerSet; ++i) {
                for (int j = i + 1; j < group.cellsPerSet; ++j) {
                    const Shape& a = shapes[static_cast<std::size_t>(base + i)];
                    const Shape& b = shapes[static_cast<std::size_t>(base + j)];
                    const bool blank = a.height == 0 || b.height == 0;
                    if (!blank && Distance(a, b, ClearlyApart) >= ClearlyApart) {
                        pairs_.push_back({set, i, j, base + i, base + j});
                    }
                }
            }
        }
    }
    for (const Rows& cell : font.cells) {
        transposed_.push_back(Transpose(cell));
        holes_.push_back(Holes(cell, font.size));
        crossings_.push_back(MostCrossings(cell));
        Line rows = 0;
        Line columns = 0;
        for (int r = 0; r < CellSide; ++r) {
            const Line row = cell[static_cast<std::size_t>(r)];
            rows = static_cast<Line>(rows | (row != 0 ? Bit(r) : 0));
            columns = static_cast<Line>(columns | row);
        }
        inkRows_.push_back(rows);
        inkColumns_.push_back(columns);
    }
}

Legibility CellShapes::Measure(const Plan& plan) const { return Measure(Apply(font_, plan), plan); }

Legibility CellShapes::Measure(const Font& reduced, const Plan& plan) const
{
    return *Tally(reduced, plan, nullptr, nullptr);
}

Legibility CellShapes::Measure(const Font& reduced, const Plan& plan, const Baseline& base) const
{
    return *Tally(reduced, plan, &base, nullptr);
}

std::optional<Legibility> CellShapes::Measure(
    const Font& reduced, const Plan& plan, const Baseline& base, const Hopeless& hopeless) const
{
    return Tally(reduced, plan, &base, nullptr, &hopeless);
}

CellShapes::Baseline CellShapes::MeasureCells(const Plan& plan, const Baseline* base) const
{
    Baseline cells;
    cells.reduced_ = Apply(font_, plan);
    cells.legibility_ = *Tally(cells.reduced_, plan, base, &cells);
    return cells;
}

namespace {

// The source indices whose output index differs between two plans.
Line Moved(const std::array<int, CellSide>& a, const std::array<int, CellSide>& b)
{
    Line moved = 0;
    for (int i = 0; i < CellSide; ++i) {
        if (a[static_cast<std::size_t>(i)] != b[static_cast<std::size_t>(i)]) {
            moved = static_cast<Line>(moved | Bit(i));
        }
    }
    return moved;
}

} // namespace

// A cell's figures depend on its reduced pixels and, for its strokes, on
// the output index of each of its ink rows and columns: where those are as
// in base, so are its figures.
std::optional<Legibility> CellShapes::Tally(
    const Font& reduced, const Plan& plan, const Baseline* base, Baseline* kept, const Hopeless* hopeless) const
{
    // A decimated cell's strokes are counted by decimation's runs.
    const StrokeCounter byRuns(plan);
    const StrokeCounter byDecimation(DecimationPlan(reduced.size));
    // A cell's shape figures (counters, crossings, distances) follow its
    // pixels alone; its lost strokes its runs too.
    std::vector<char> changed(reduced.cells.size(), 1);
    std::vector<char> redrawn(reduced.cells.size(), 1);
    if (base != nullptr && reduced.size.width == base->reduced_.size.width
        && reduced.size.height == base->reduced_.size.height) {
        const Line movedRows = Moved(byRuns.RowImages(), base->rowImages_);
        const Line movedColumns = Moved(byRuns.ColumnImages(), base->columnImages_);
        for (std::size_t c = 0; c < reduced.cells.size(); ++c) {
            const bool decimated = plan.decimatedCells[c];
            const bool moved = (inkRows_[c] & movedRows) != 0 || (inkColumns_[c] & movedColumns) != 0;
            redrawn[c] = reduced.cells[c] != base->reduced_.cells[c];
            changed[c] = redrawn[c] || decimated != base->decimatedCells_[c] || (!decimated && moved);
        }
    }
    if (kept != nullptr) {
        kept->rowImages_ = byRuns.RowImages();
        kept->columnImages_ = byRuns.ColumnImages();
        kept->decimatedCells_ = plan.decimatedCells;
        kept->apart_.resize(pairs_.size());
        kept->closed_.resize(reduced.cells.size());
        kept->fused_.resize(reduced.cells.size());
        kept->lost_.resize(reduced.cells.size());
    }
    const auto givesUp = [hopeless](const Legibility& counted) { return hopeless != nullptr && (*hopeless)(counted); };
    Legibility legibility;
    for (std::size_t c = 0; c < reduced.cells.size(); ++c) {
        int fused = 0;
        long lost = 0;
        const Rows& cell = reduced.cells[c];
        if (redrawn[c]) {
            const Crossings now = MostCrossings(cell);
            fused = std::max(0, crossings_[c].row - now.row) + std::max(0, crossings_[c].column - now.column);
        } else {
            fused = base->fused_[c];
        }
        if (changed[c]) {
            lost = (plan.decimatedCells[c] ? byDecimation : byRuns).Lost(font_.cells[c], transposed_[c], cell);
        } else {
            lost = base->lost_[c];
        }
        legibility.fusedStrokes += fused;
        legibility.lostStrokes += lost;
        if (kept != nullptr) {
            kept->fused_[c] = fused;
            kept->lost_[c] = lost;
        }
    }
    if (givesUp(legibility)) {
        return std::nullopt;
    }
    for (std::size_t c = 0; c < reduced.cells.size(); ++c) {
        const int closed
            = redrawn[c] ? std::max(0, holes_[c] - Holes(reduced.cells[c], reduced.size)) : base->closed_[c];
        legibility.closedCounters += closed;
        if (kept != nullptr) {
            kept->closed_[c] = closed;
        }
    }
    if (givesUp(legibility)) {
        return std::nullopt;
    }
    std::vector<Shape> shapes;
    shapes.reserve(reduced.cells.size());
    for (const Rows& cell : reduced.cells) {
        shapes.push_back(Crop(cell));
    }
    for (std::size_t p = 0; p < pairs_.size(); ++p) {
        const Pair& pair = pairs_[p];
        const auto first = static_cast<std::size_t>(pair.firstCell);
        const auto second = static_cast<std::size_t>(pair.secondCell);
        const int apart = redrawn[first] || redrawn[second] ? Distance(shapes[first], shapes[second], CloseShapes + 1)
                                                            : base->apart_[p];
        if (apart <= CloseShapes) {
            const bool counters = holes_[first] > 0 && holes_[second] > 0;
            legibility.closePairs.push_back(
                {pair.set, pair.first, pair.second, apart, counters, pair.firstCell, pair.secondCell});
            if (givesUp(legibility)) {
                return std::nullopt;
            }
        }
        if (kept != nullptr) {
            kept->apart_[p] = apart;
        }
    }
    std::stable_sort(legibility.closePairs.begin(), legibility.closePairs.end(),
        [](const CellPair& a, const CellPair& b) { return a.apart < b.apart; });
    return legibility;
}

} // namespace hangul
