// SPDX-License-Identifier: MIT
/* The least work the bitmap data of an OpenType bitmap font needs, for
 * comparison only: read a GNU .hex font of 16-row glyphs (8 or 16 columns),
 * pack each glyph's rows bit after bit without padding (EBDT image format 5),
 * each glyph ending on a whole byte, and write the EBDT table: its version,
 * then the images. Usage: floor_otb FONT.hex EBDT */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { Rows = 16, MostGlyphs = 65536 };

static int HexDigit(int ch) { return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10; }

int main(int argc, char** argv)
{
    if (argc < 3) {
        return 1;
    }
    FILE* in = fopen(argv[1], "rb");
    if (in == NULL || fseek(in, 0, SEEK_END) != 0) {
        return 1;
    }
    const long size = ftell(in);
    char* text = malloc((size_t)size + 1);
    unsigned char* out = malloc(4 + (size_t)MostGlyphs * 32);
    if (text == NULL || out == NULL || fseek(in, 0, SEEK_SET) != 0 || fread(text, 1, (size_t)size, in) != (size_t)size) {
        return 1;
    }
    fclose(in);
    text[size] = '\0';
    size_t at = 0;
    out[at++] = 0, out[at++] = 2, out[at++] = 0, out[at++] = 0;
    for (const char* line = text; *line != '\0';) {
        const char* digits = strchr(line, ':') + 1;
        const char* end = strchr(digits, '\n');
        const int width = (int)(end - digits) * 4 / Rows; /* 4 bits a digit */
        unsigned queue = 0;
        int bits = 0;
        for (int r = 0; r < Rows; ++r) {
            unsigned row = 0;
            for (int d = 0; d < width / 4; ++d) {
                row = row << 4 | (unsigned)HexDigit(*digits++);
            }
            queue = queue << width | row;
            bits += width;
            while (bits >= 8) {
                bits -= 8;
                out[at++] = (unsigned char)(queue >> bits);
            }
        }
        if (bits > 0) {
            out[at++] = (unsigned char)(queue << (8 - bits));
        }
        line = end + 1;
    }
    FILE* file = fopen(argv[2], "wb");
    if (file == NULL || fwrite(out, 1, at, file) != at || fclose(file) != 0) {
        return 1;
    }
    return 0;
}
