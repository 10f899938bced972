// SPDX-License-Identifier: MIT
// The line operations the reductions, their figures and their search share:
// a row or column as 16 bits, reduced through a plan's runs.
#ifndef HANGUL_REDUCE_LINES_HPP
#define HANGUL_REDUCE_LINES_HPP

#include <array>
#include <cstdint>
#include <vector>

#include "hangul/reduce.hpp"

namespace hangul::lines {

using Line = std::uint16_t; // a row or column of pixels, index 0 at bit 15
constexpr int ByteValues = 256;
constexpr int LineValues = 1 << CellSide;

inline Line Bit(int index) { return static_cast<Line>(0x8000U >> index); }

inline Line SpanMask(int first, int last) { return static_cast<Line>((0xFFFFU >> first) & ~(0xFFFFU >> (last + 1))); }

inline Line SourcesOf(Method method, const Span& run)
{
    if (method == Method::Decimate) {
        return Bit(run.last);
    }
    return run.kept == Span::NoneKept ? SpanMask(run.first, run.last) : Bit(run.kept);
}

// By halves, quarters, ... inline: without a population count instruction
// in the build, __builtin_popcount is a library call.
inline int Popcount(unsigned bits)
{
    bits -= (bits >> 1) & 0x55555555U;
    bits = (bits & 0x33333333U) + ((bits >> 2) & 0x33333333U);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0FU;
    return static_cast<int>((bits * 0x01010101U) >> 24);
}

// Reduces a line through two tables of 256: output pixel i is the OR of
// its source pixels, and OR splits over the two bytes.
class LineMap {
public:
    // A byte's entry is that of the byte without its lowest bit, and the
    // output pixels of that bit.
    LineMap(Method method, const Runs& runs)
    {
        std::array<Line, CellSide> outputsOf {}; // by a source pixel's bit
        for (std::size_t i = 0; i < runs.size(); ++i) {
            for (unsigned rest = SourcesOf(method, runs[i]); rest != 0; rest &= rest - 1) {
                Line& outputs = outputsOf[static_cast<std::size_t>(__builtin_ctz(rest))];
                outputs = static_cast<Line>(outputs | Bit(static_cast<int>(i)));
            }
        }
        constexpr std::size_t LowBits = 8;
        for (unsigned v = 1; v < ByteValues; ++v) {
            const auto lowest = static_cast<std::size_t>(__builtin_ctz(v));
            high_[v] = static_cast<Line>(high_[v & (v - 1)] | outputsOf[lowest + LowBits]);
            low_[v] = static_cast<Line>(low_[v & (v - 1)] | outputsOf[lowest]);
        }
    }

    Line operator()(Line line) const { return static_cast<Line>(high_[line >> 8] | low_[line & 0xFFU]); }

private:
    std::array<Line, ByteValues> high_ {};
    std::array<Line, ByteValues> low_ {};
};

inline Rows ReduceGlyph(const Rows& glyph, const Plan& plan, const LineMap& columns)
{
    Rows out {};
    for (std::size_t y = 0; y < plan.rows.size(); ++y) {
        Line merged = 0;
        // Only the source rows taken, lowest bit (the last row) first.
        for (unsigned rest = SourcesOf(plan.method, plan.rows[y]); rest != 0; rest &= rest - 1) {
            merged = static_cast<Line>(merged | glyph[static_cast<std::size_t>(CellSide - 1 - __builtin_ctz(rest))]);
        }
        out[y] = columns(merged);
    }
    return out;
}

// Swaps ever smaller blocks across the diagonal (halves, quarters, ...):
// four rounds of word operations instead of a loop over the 256 pixels.
inline Rows Transpose(const Rows& glyph)
{
    Rows transposed = glyph;
    unsigned mask = 0x00FFU;
    for (int block = CellSide / 2; block != 0; block >>= 1, mask ^= mask << block) {
        for (int k = 0; k < CellSide; k = (k + block + 1) & ~block) {
            auto& upper = transposed[static_cast<std::size_t>(k)];
            auto& lower = transposed[static_cast<std::size_t>(k + block)];
            const unsigned swapped = (upper ^ (static_cast<unsigned>(lower) >> block)) & mask;
            upper = static_cast<Line>(upper ^ swapped);
            lower = static_cast<Line>(lower ^ (swapped << block));
        }
    }
    return transposed;
}

// The background pixels of a line between its first and last ink pixel, as
// plain bits (a run of them is a gap).
inline unsigned Interior(unsigned line)
{
    if (line == 0) {
        return 0;
    }
    const unsigned lowest = line & (~line + 1);
    const unsigned highest = 1U << (31 - __builtin_clz(line));
    return (highest - 1) & ~((lowest << 1) - 1) & ~line;
}

// The lowest bit of every run of set bits.
inline unsigned RunStarts(unsigned bits) { return bits & ~(bits << 1); }

// The indices of the glyphs that another one of glyphs equals, and their
// count.
std::vector<std::size_t> SharingGlyphs(const std::vector<Rows>& glyphs);
int CountShared(const std::vector<Rows>& glyphs);

// The lost strokes and fused gaps of a glyph (transposed: its columns as
// rows) reduced by a plan to out, added to figures as Figures defines them.
class StrokeCounter {
public:
    explicit StrokeCounter(const Plan& plan);
    void Count(const Rows& glyph, const Rows& transposed, const Rows& out, Figures& figures) const
    {
        Count(glyph, transposed, out, Transpose(out), figures);
    }
    // With out's columns as rows already (several cells of one glyph).
    void Count(
        const Rows& glyph, const Rows& transposed, const Rows& out, const Rows& outColumns, Figures& figures) const;

    // A cell's lines counted against its own reduced lines (out). A line's
    // count looks at its output line only from the image of its first ink
    // pixel to that of its last (its span): in a glyph composed of the cell,
    // a line whose output line the other cells add no ink to within its span
    // counts as it does alone.
    struct Alone {
        Rows out;
        Rows outColumns;
        // By line, the rows then the columns: its span and its counts.
        std::array<Line, 2 * CellSide> spans;
        std::array<std::uint8_t, 2 * CellSide> lost;
        std::array<std::uint8_t, 2 * CellSide> fused;
    };
    Alone CountAlone(const Rows& cell, const Rows& transposed, const Rows& out) const;
    // The cell's lines against a composed glyph's out, as Count counts them.
    void Count(const Rows& cell, const Rows& transposed, const Rows& out, const Rows& outColumns, const Alone& alone,
        Figures& figures) const;
    // The lost strokes alone, as Count counts them.
    long Lost(const Rows& glyph, const Rows& transposed, const Rows& out) const;
    // The output index of each source row, and column.
    const std::array<int, CellSide>& RowImages() const { return rowImages_; }
    const std::array<int, CellSide>& ColumnImages() const { return columnImages_; }

private:
    std::array<int, CellSide> rowImages_;
    std::array<int, CellSide> columnImages_;
    // An output line as the source pixels whose images it inks: across the
    // rows (a row's pixels), and across the columns.
    LineMap rowsBack_;
    LineMap columnsBack_;
};

} // namespace hangul::lines

#endif
