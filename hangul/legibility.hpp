// SPDX-License-Identifier: MIT
// What a reader sees of a reduction, measured on the 360 jamo cells: pairs
// of cells of one set that were clearly different and now look alike,
// counters (the holes of ㅇ, ㅁ, ㅂ, ㅎ) that fill, and strokes that run into
// one another.
#ifndef HANGUL_LEGIBILITY_HPP
#define HANGUL_LEGIBILITY_HPP

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hangul/font.hpp"

namespace hangul {

struct Plan;

// Shapes whose ink boxes differ by more than this many rows or columns are
// told apart by their size alone.
constexpr int ShapeSlack = 1;
constexpr int FarShapes = CellSide * CellSide + 1;

// The pixels two glyphs differ in as shapes: each cropped to its ink, and
// along each axis the longer ORed down to the shorter's length by the runs
// that make them most alike; FarShapes beyond ShapeSlack, and between a
// blank glyph and any other.
int ShapeDistance(const Rows& a, const Rows& b);

// Background regions of a glyph of this size that do not reach its edge
// (background 4-connected, so a diagonal step of ink closes a hole).
int Holes(const Rows& glyph, const CellSize& size);

// The most runs of ink that one row crosses, and one column.
struct Crossings {
    int row = 0;
    int column = 0;
};
Crossings MostCrossings(const Rows& glyph);

// Two cells of one set: the set (0-15: the initial sets, then the vowel
// and the final sets) and the jamo index of each in it (see Jamo).
struct CellPair {
    int set;
    int first;
    int second;
    int apart; // ShapeDistance of the reduced cells
    bool counters; // both cells have counters at full size (ㅇ/ㅁ)
    int firstCell; // the font's cells of the two
    int secondCell;
};

// "initial set 1: ㅇ/ㅁ differ in 1 pixel"
std::string Describe(const CellPair& pair);

struct Legibility {
    std::vector<CellPair> closePairs; // closest first
    int closedCounters = 0;
    int fusedStrokes = 0;
    long lostStrokes = 0; // in the cells' rows and columns, as Figures counts them
};

// Cells at least this far apart at full size are clearly different, and
// reduced to at most CloseShapes apart a close pair.
constexpr int ClearlyApart = 4;
constexpr int CloseShapes = 2;

// A full-size font's cells, measured once, against which reductions are
// measured: per cell, a counter closes when the reduced cell has fewer
// holes, and strokes fuse by as many crossings as the most crossed row and
// column lose.
class CellShapes {
public:
    // One reduction measured cell by cell, so that a reduction differing
    // from it in a few cells is measured by those cells alone.
    class Baseline;

    explicit CellShapes(const Font& font);
    Legibility Measure(const Plan& plan) const;
    Legibility Measure(const Font& reduced, const Plan& plan) const;
    // The same figures as above, each cell that reduces as in base taken
    // from it.
    Legibility Measure(const Font& reduced, const Plan& plan, const Baseline& base) const;
    // As above, or nothing once hopeless holds for the figures counted so
    // far: the cheap ones first, the cells' strokes, then their counters,
    // then the close pairs one by one. Every figure only grows as it is
    // counted, so hopeless must hold of any legibility that has at least
    // the figures of one it holds of.
    using Hopeless = std::function<bool(const Legibility&)>;
    std::optional<Legibility> Measure(
        const Font& reduced, const Plan& plan, const Baseline& base, const Hopeless& hopeless) const;
    // With base, only the cells that reduce otherwise than in base are
    // measured.
    Baseline MeasureCells(const Plan& plan, const Baseline* base = nullptr) const;
    const Font& Source() const { return font_; }
    // Each of the font's cells with its columns as rows.
    const std::vector<Rows>& Columns() const { return transposed_; }

private:
    struct Pair {
        int set;
        int first;
        int second;
        int firstCell;
        int secondCell;
    };
    std::optional<Legibility> Tally(const Font& reduced, const Plan& plan, const Baseline* base, Baseline* kept,
        const Hopeless* hopeless = nullptr) const;

    Font font_;
    std::vector<Pair> pairs_; // the pairs clearly apart
    std::vector<Rows> transposed_;
    std::vector<int> holes_;
    std::vector<Crossings> crossings_;
    std::vector<std::uint16_t> inkRows_; // per cell, its rows with ink, row 0 at bit 15
    std::vector<std::uint16_t> inkColumns_;
};

class CellShapes::Baseline {
    friend class CellShapes;

public:
    const Legibility& Measured() const { return legibility_; }

private:
    Legibility legibility_;
    Font reduced_;
    std::array<int, CellSide> rowImages_ {}; // the output index of each source row and column
    std::array<int, CellSide> columnImages_ {};
    std::bitset<CellCount> decimatedCells_ {}; // as the plan's
    std::vector<int> apart_; // by pair, counted up to CloseShapes + 1
    std::vector<int> closed_; // by cell: closed counters, fused and lost strokes
    std::vector<int> fused_;
    std::vector<long> lost_;
};

} // namespace hangul

#endif
