// SPDX-License-Identifier: MIT
/* The least work reading a sheet needs, for comparison only: decode the PNG
 * with libpng row by row as its packed palette indices, without expanding
 * them, and fold every row into a checksum so that none is skipped.
 * Usage: floor_import SHEET.png */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        return 1;
    }
    FILE* in = fopen(argv[1], "rb");
    if (in == NULL) {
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
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    png_bytep row = malloc(rowBytes);
    unsigned sum = 0;
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row, NULL);
        sum += row[y % rowBytes];
    }
    png_read_end(png, NULL);
    printf("%u\n", sum);
    return 0;
}
