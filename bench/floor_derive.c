// SPDX-License-Identifier: MIT
// The fixed part of deriving the sample: read a .hex font, keep its 11,172
// syllables, compose each from the 360 cells of an IYAGI font (the derived
// one) by the 8 x 4 x 4 rules, count the pixels that differ, and write the
// IYAGI font again. The search for the cells has no floor to stand beside:
// any program doing it is a derivation of its own.
// Usage: floor_derive FONT.hex CELLS.iyg OUT.iyg
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { Syllables = 11172, First = 0xAC00, IyagiBytes = 13024, HeaderBytes = 224, CellBytes = 32 };

static const int InitialNoFinal[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 1, 2, 4, 4, 4, 2, 1, 3, 0};
static const int InitialWithFinal[22] = {0, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7, 7, 7, 6, 6, 7, 7, 7, 6, 6, 7, 5};
static const int FinalOfVowel[22] = {0, 0, 2, 0, 2, 1, 2, 1, 2, 3, 0, 2, 1, 3, 3, 1, 2, 1, 3, 3, 1, 1};

static uint16_t glyphs[Syllables][16];
static unsigned char iyagi[IyagiBytes];

// Offset of a cell in the IYAGI file: sets with their padding cells.
static long Offset(int group, int set, int jamo)
{
    static const int cells[3] = {20, 22, 28}, padding[3] = {3, 1, 3}, sets[3] = {8, 4, 4};
    long at = HeaderBytes;
    for (int g = 0; g < group; ++g) {
        at += (long)sets[g] * (cells[g] + padding[g]) * CellBytes;
    }
    return at + ((long)set * (cells[group] + padding[group]) + jamo) * CellBytes;
}

static int Hex(int ch) { return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10; }

int main(int argc, char** argv)
{
    if (argc != 4) {
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    FILE* cells = fopen(argv[2], "rb");
    if (in == NULL || cells == NULL || fread(iyagi, 1, IyagiBytes, cells) != IyagiBytes) {
        return 1;
    }
    fclose(cells);
    static char line[1024];
    while (fgets(line, sizeof line, in) != NULL) {
        const long code = strtol(line, NULL, 16);
        const char* digits = strchr(line, ':');
        if (code < First || code >= First + Syllables || digits == NULL || strlen(digits + 1) < 64) {
            continue;
        }
        for (int r = 0; r < 16; ++r) {
            const char* d = digits + 1 + 4 * r;
            glyphs[code - First][r] = (uint16_t)(Hex(d[0]) << 12 | Hex(d[1]) << 8 | Hex(d[2]) << 4 | Hex(d[3]));
        }
    }
    fclose(in);
    long wrong = 0;
    for (int i = 0; i < Syllables; ++i) {
        const int initial = i / 588, vowel = i % 588 / 28 + 1, final = i % 28;
        const int initialSet = final ? InitialWithFinal[vowel] : InitialNoFinal[vowel];
        const int kiyeok = initial == 0 || initial == 15;
        const int vowelSet = (final ? 2 : 0) + (kiyeok ? 0 : 1);
        const unsigned char* a = iyagi + Offset(0, initialSet, initial + 1);
        const unsigned char* b = iyagi + Offset(1, vowelSet, vowel);
        const unsigned char* c = final ? iyagi + Offset(2, FinalOfVowel[vowel], final) : NULL;
        for (int r = 0; r < 16; ++r) {
            uint16_t row = (uint16_t)((a[2 * r] | b[2 * r]) << 8 | a[2 * r + 1] | b[2 * r + 1]);
            if (c != NULL) {
                row |= (uint16_t)(c[2 * r] << 8 | c[2 * r + 1]);
            }
            wrong += __builtin_popcount((unsigned)(row ^ glyphs[i][r]));
        }
    }
    FILE* out = fopen(argv[3], "wb");
    if (out == NULL || fwrite(iyagi, 1, IyagiBytes, out) != IyagiBytes || fclose(out) != 0) {
        return 1;
    }
    printf("%ld\n", wrong);
    return 0;
}
