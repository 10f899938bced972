// SPDX-License-Identifier: MIT
#include "hangul/layout.hpp"

namespace hangul {

namespace {

constexpr int Kiyeok = 1; // ㄱ
constexpr int Khieukh = 16; // ㅋ

// Indexed by vowel 1-21: ㅏ ㅐ ㅑ ㅒ ㅓ ㅔ ㅕ ㅖ ㅗ ㅘ ㅙ ㅚ ㅛ ㅜ ㅝ ㅞ ㅟ ㅠ ㅡ ㅢ ㅣ.
constexpr std::array<int, Vowels + 1> InitialSetNoFinal {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 1, 2, 4, 4, 4, 2, 1, 3, 0};
constexpr std::array<int, Vowels + 1> InitialSetWithFinal {
    0, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7, 7, 7, 6, 6, 7, 7, 7, 6, 6, 7, 5};
constexpr std::array<int, Vowels + 1> FinalSetOfVowel {
    0, 0, 2, 0, 2, 1, 2, 1, 2, 3, 0, 2, 1, 3, 3, 1, 2, 1, 3, 3, 1, 1};

} // namespace

std::size_t IyagiOffsetOfCell(int c)
{
    std::size_t offset = IyagiFirstSet;
    for (const SetGroup& group : Groups) {
        const int cells = group.sets * group.cellsPerSet;
        if (c < group.firstCell + cells) {
            const int inGroup = c - group.firstCell;
            const int set = inGroup / group.cellsPerSet;
            const auto slot = static_cast<std::size_t>(
                set * (group.cellsPerSet + group.iyagiPadding) + inGroup % group.cellsPerSet);
            return offset + slot * CellBytes;
        }
        offset += static_cast<std::size_t>(group.sets * (group.cellsPerSet + group.iyagiPadding)) * CellBytes;
    }
    return offset;
}

std::optional<Jamo> Decompose(char32_t codePoint)
{
    if (codePoint < FirstSyllable || codePoint > LastSyllable) {
        return std::nullopt;
    }
    const int i = static_cast<int>(codePoint - FirstSyllable);
    const int perInitial = Vowels * (Finals + 1);
    return Jamo {i / perInitial + 1, i % perInitial / (Finals + 1) + 1, i % (Finals + 1)};
}

int InitialSet(int vowel, bool hasFinal)
{
    return hasFinal ? InitialSetWithFinal[static_cast<std::size_t>(vowel)]
                    : InitialSetNoFinal[static_cast<std::size_t>(vowel)];
}

int VowelSet(int initial, bool hasFinal)
{
    const bool afterKiyeokOrKhieukh = initial == Kiyeok || initial == Khieukh;
    return (hasFinal ? 2 : 0) + (afterKiyeokOrKhieukh ? 0 : 1);
}

int FinalSet(int vowel) { return FinalSetOfVowel[static_cast<std::size_t>(vowel)]; }

SyllableCells CellsOf(const Jamo& jamo)
{
    const bool hasFinal = jamo.final != 0;
    return {FirstCellOfSet(InitialGroup, InitialSet(jamo.vowel, hasFinal)) + jamo.initial,
        FirstCellOfSet(VowelGroup, VowelSet(jamo.initial, hasFinal)) + jamo.vowel,
        hasFinal ? FirstCellOfSet(FinalGroup, FinalSet(jamo.vowel)) + jamo.final : -1};
}

} // namespace hangul
