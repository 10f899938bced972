// SPDX-License-Identifier: MIT
/* The least work writing a PNG sheet needs, for comparison only: the sheet's
 * distinct pixel rows, already packed, encoded with libpng as hanfont does
 * (2-bit palette, "up" filter from scale 2, run-length zlib from scale 16),
 * each repeated row written again. Its rows come from a sheet hanfont drew,
 * unpacked beforehand by floor_import SHEET.png ROWS (not timed); it writes
 * SHEET.png's bytes. Usage: floor_sheet ROWS SCALE OUT.png */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>

enum { RunLengthScale = 16 };

/* As floor_import writes it. */
struct Header {
    png_uint_32 width, height, rowBytes, bits;
};

int main(int argc, char** argv)
{
    if (argc < 4) {
        return 1;
    }
    FILE* in = fopen(argv[1], "rb");
    const int scale = atoi(argv[2]);
    FILE* out = fopen(argv[3], "wb");
    struct Header header;
    if (in == NULL || out == NULL || fread(&header, sizeof header, 1, in) != 1) {
        return 1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        return 1;
    }
    png_init_io(png, out);
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, scale >= 2 ? PNG_FILTER_UP : PNG_FILTER_NONE);
    if (scale >= RunLengthScale) {
        png_set_compression_strategy(png, Z_RLE);
    }
    png_set_IHDR(png, info, header.width, header.height, (int)header.bits, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    /* Background, ink, grid, unused. */
    png_color palette[4] = {{255, 255, 255}, {0, 0, 0}, {160, 160, 160}, {208, 208, 208}};
    png_set_PLTE(png, info, palette, 1 << header.bits);
    png_write_info(png, info);
    png_bytep row = malloc(header.rowBytes);
    png_uint_32 times;
    while (fread(&times, sizeof times, 1, in) == 1 && fread(row, 1, header.rowBytes, in) == header.rowBytes) {
        while (times-- > 0) {
            png_write_row(png, row);
        }
    }
    png_write_end(png, NULL);
    return fclose(out) != 0;
}
