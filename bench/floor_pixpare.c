// SPDX-License-Identifier: MIT
/* The least work pixpare's job needs, for comparison only: read the font,
 * reduce every cell through per-byte tables, print the same lines, and
 * replace SAVEFILE whole through a temporary file. No checks beyond what
 * the job itself needs. Usage: floor_pixpare FONTFILE SAVEFILE WIDTH HEIGHT */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

enum { Cells = 360, CellBytes = 32, Side = 16 };

static unsigned char font[Cells * CellBytes];
static unsigned char reduced[Cells * CellBytes];

static int Select(int size, unsigned char* kept)
{
    int count = 0;
    int step = size;
    for (int k = 0; k < Side; ++k) {
        if (step >= Side) {
            step -= Side;
            kept[count++] = (unsigned char)k;
        }
        step += size;
    }
    return count;
}

int main(int argc, char** argv)
{
    if (argc < 5) {
        return 1;
    }
    const int in = open(argv[1], O_RDONLY);
    if (in < 0 || read(in, font, sizeof font) < 0 || close(in) != 0) {
        return 1;
    }
    const int width = atoi(argv[3]);
    const int height = atoi(argv[4]);
    if (width > Side || height > Side || width < 0 || height < 0) {
        return 1;
    }
    static const char working[] = "WORKING......\n";
    if (write(1, working, sizeof working - 1) < 0) {
        return 1;
    }

    unsigned char columns[Side];
    unsigned char rows[Side];
    const int columnCount = Select(width, columns);
    const int rowCount = Select(height, rows);
    unsigned short bit[Side] = {0};
    for (int t = 0; t < columnCount; ++t) {
        bit[columns[t]] = (unsigned short)(0x8000U >> t);
    }
    unsigned short left[256] = {0};
    unsigned short right[256] = {0};
    for (int b = 0, size = 1; b < 8; ++b, size *= 2) {
        for (int low = 0; low < size; ++low) {
            left[size + low] = left[low] | bit[7 - b];
            right[size + low] = right[low] | bit[15 - b];
        }
    }
    size_t n = 0;
    for (int c = 0; c < Cells; ++c) {
        const unsigned char* cell = font + c * CellBytes;
        for (int r = 0; r < rowCount; ++r) {
            const unsigned v = left[cell[2 * rows[r]]] | right[cell[2 * rows[r] + 1]];
            reduced[n++] = (unsigned char)(v >> 8);
            if (width > 8) {
                reduced[n++] = (unsigned char)v;
            }
        }
    }

    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.XXXXXX", argv[2]);
    const int out = mkstemp(temporary);
    if (out < 0 || write(out, reduced, n) != (ssize_t)n || fchmod(out, 0644) != 0 || fsync(out) != 0 || close(out) != 0
        || rename(temporary, argv[2]) != 0) {
        return 1;
    }
    struct iovec done[3] = {{"\nsuccess create ", 16}, {argv[2], strlen(argv[2])}, {" file.\n", 7}};
    return writev(1, done, 3) < 0;
}
