// SPDX-License-Identifier: MIT
// The 8 x 4 x 4 composing layout of a 360-cell Hangul font, its files, and
// the rules that pick the cells of a syllable.
#ifndef HANGUL_LAYOUT_HPP
#define HANGUL_LAYOUT_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace hangul {

constexpr int CellSide = 16;
constexpr std::size_t CellBytes = 32;
static_assert(CellBytes * 8 == CellSide * CellSide, "a cell is its rows of two bytes");

// A glyph set is a run of cells whose first is the blank fill cell.
struct SetGroup {
    int sets;
    int cellsPerSet;
    int firstCell;
    int iyagiPadding; // cells an IYAGI file keeps after each set
};
constexpr int CellsInGroup(const SetGroup& group) { return group.sets * group.cellsPerSet; }
constexpr int IyagiCellsInGroup(const SetGroup& group) { return group.sets * (group.cellsPerSet + group.iyagiPadding); }
// Each group starts where the one before ends.
constexpr SetGroup InitialGroup {8, 20, 0, 3};
constexpr SetGroup VowelGroup {4, 22, InitialGroup.firstCell + CellsInGroup(InitialGroup), 1};
constexpr SetGroup FinalGroup {4, 28, VowelGroup.firstCell + CellsInGroup(VowelGroup), 3};
constexpr std::array<SetGroup, 3> Groups {InitialGroup, VowelGroup, FinalGroup};
constexpr int SetCount = InitialGroup.sets + VowelGroup.sets + FinalGroup.sets;
constexpr int CellCount = FinalGroup.firstCell + CellsInGroup(FinalGroup);
constexpr std::size_t FontBytes = CellCount * CellBytes;
static_assert(VowelGroup.firstCell == 160 && FinalGroup.firstCell == 248, "the first cells of the groups");
static_assert(CellCount == 8 * 20 + 4 * 22 + 4 * 28 && CellCount == 360, "the 8 x 4 x 4 layout");

constexpr int FirstCellOfSet(const SetGroup& group, int set) { return group.firstCell + set * group.cellsPerSet; }

// IYAGI font files: a text header, more header bytes, then the sets with
// their padding cells.
constexpr char IyagiHeader[] = "KSR (c) Kheun Sa Ram font header";
constexpr std::size_t IyagiHeaderLength = sizeof IyagiHeader - 1;
constexpr std::size_t IyagiFirstSet = 224;
constexpr std::size_t IyagiFullBytes = IyagiFirstSet
    + CellBytes
        * static_cast<std::size_t>(
            IyagiCellsInGroup(InitialGroup) + IyagiCellsInGroup(VowelGroup) + IyagiCellsInGroup(FinalGroup));
// Up to the last used byte; the padding after the last set may be missing.
constexpr std::size_t IyagiMinimumBytes = IyagiFullBytes - CellBytes * FinalGroup.iyagiPadding;
static_assert(IyagiMinimumBytes == 12928 && IyagiFullBytes == 13024, "the IYAGI file sizes");

// Byte offset in an IYAGI file of the cell that is full-size cell c.
std::size_t IyagiOffsetOfCell(int c);

// Unicode precomposed syllables.
constexpr char32_t FirstSyllable = 0xAC00;
constexpr char32_t LastSyllable = 0xD7A3;
constexpr int SyllableCount = 11172;
constexpr int Initials = 19;
constexpr int Vowels = 21;
constexpr int Finals = 27;

// Font indices of a syllable's jamo: initial 1-19, vowel 1-21 (in Unicode
// order), final 0-27 with 0 for none.
struct Jamo {
    int initial;
    int vowel;
    int final;
};

std::optional<Jamo> Decompose(char32_t codePoint);

// The cells that drawn together (OR) make a syllable; final is -1 when the
// syllable has none.
struct SyllableCells {
    int initial;
    int vowel;
    int final;
};

int InitialSet(int vowel, bool hasFinal);
int VowelSet(int initial, bool hasFinal);
int FinalSet(int vowel);
SyllableCells CellsOf(const Jamo& jamo);

} // namespace hangul

#endif
