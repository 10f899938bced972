// SPDX-License-Identifier: MIT
/* The least work reading a sheet needs, for comparison only: decode the PNG
 * with libpng row by row as its packed palette indices, without expanding
 * them, and fold every row into a checksum so that none is skipped.
 * With ROWS (not timed) it also writes the distinct rows, each with the
 * number of times it repeats, for floor_sheet.
 * Usage: floor_import SHEET.png [ROWS] */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct Header {
    png_uint_32 width, height, rowBytes, bits;
};

static void WriteRun(FILE* out, png_uint_32 times, png_const_bytep row, size_t rowBytes)
{
    if (out != NULL && times > 0) {
        fwrite(&times, sizeof times, 1, out);
        fwrite(row, 1, rowBytes, out);
    }
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        return 1;
    }
    FILE* in = fopen(argv[1], "rb");
    FILE* rows = argc > 2 ? fopen(argv[2], "wb") : NULL;
    if (in == NULL || (argc > 2 && rows == NULL)) {
        return 1;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        return 1;
    }
    png_init_io(png, in);
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(png, info);
    const struct Header header = {png_get_image_width(png, info), png_get_image_height(png, info),
        (png_uint_32)png_get_rowbytes(png, info), png_get_bit_depth(png, info)};
    if (rows != NULL) {
        fwrite(&header, sizeof header, 1, rows);
    }
    png_bytep row = malloc(header.rowBytes);
    png_bytep before = calloc(header.rowBytes, 1);
    png_uint_32 times = 0;
    unsigned sum = 0;
    for (png_uint_32 y = 0; y < header.height; ++y) {
        png_read_row(png, row, NULL);
        sum += row[y % header.rowBytes];
        if (rows != NULL) {
            if (y > 0 && memcmp(row, before, header.rowBytes) != 0) {
                WriteRun(rows, times, before, header.rowBytes);
                times = 0;
            }
            memcpy(before, row, header.rowBytes);
            ++times;
        }
    }
    png_read_end(png, NULL);
    WriteRun(rows, times, before, header.rowBytes);
    printf("%u\n", sum);
    return rows != NULL && fclose(rows) != 0;
}
