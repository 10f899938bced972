/* SPDX-License-Identifier: MIT */
/* Runs an exported font's functions for c_export_test and prints what they
   give. Built (as C99 and as C++) with -DEXPORT_NAME=name
   -DEXPORT_HEADER="name.h".
     glyphs                    every syllable, the Latin range, the jamo, a few more:
                               "XXXX R bytes" a line (hex, R the return value)
     draw W H X Y TEXT         NAME_draw into a W x H frame: the returned x,
                               then the frame, '#' and '.' a pixel
     pixels W H X Y TEXT       the same through NAME_draw_pixels
     scaled W H X Y S TEXT     the same through NAME_draw_scaled at scale S */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include EXPORT_HEADER

#define PASTE2(a, b) a##b
#define PASTE(a, b) PASTE2(a, b)
#define EXPORTED(suffix) PASTE(EXPORT_NAME, suffix)

struct frame {
    uint8_t* bits;
    int width;
    int height;
};

static size_t stride(int width) { return (size_t)(width + 7) / 8u; }

static void set_pixel(int x, int y, void* context)
{
    struct frame* frame = (struct frame*)context;
    if (x >= 0 && x < frame->width && y >= 0 && y < frame->height) {
        uint8_t* byte = frame->bits + (size_t)y * stride(frame->width) + (size_t)x / 8u;
        *byte = (uint8_t)(*byte | 0x80u >> (unsigned)x % 8u);
    }
}

static void print_glyph(uint32_t code_point)
{
    uint8_t glyph[EXPORTED(_GLYPH_BYTES)];
    const int result = EXPORTED(_glyph)(code_point, glyph);
    size_t i;
    printf("%04lX %d ", (unsigned long)code_point, result);
    for (i = 0; i < sizeof glyph; i++) {
        printf("%02X", (unsigned)glyph[i]);
    }
    printf("\n");
}

static int glyphs(void)
{
    /* Runs of code points: every syllable, the Latin range, the jamo, and
       single ones around and past them. */
    static const uint32_t runs[][2] = {{0xAC00u, 0xD7A3u}, {0x20u, 0x7Eu}, {0x3131u, 0x3163u}, {0x0u, 0x0u},
        {0x1Fu, 0x1Fu}, {0x7Fu, 0x7Fu}, {0x3130u, 0x3130u}, {0x3164u, 0x3164u}, {0xABFFu, 0xABFFu}, {0xD7A4u, 0xD7A4u},
        {0xFFFDu, 0xFFFDu}, {0x10000u, 0x10000u}, {0x1AC00u, 0x1AC00u}, {0xFFFFFFFFu, 0xFFFFFFFFu}};
    size_t run;
    for (run = 0; run < sizeof runs / sizeof runs[0]; run++) {
        uint32_t code_point = runs[run][0];
        do {
            print_glyph(code_point);
        } while (code_point++ != runs[run][1]);
    }
    return 0;
}

/* How draw draws: through NAME_draw, NAME_draw_pixels or NAME_draw_scaled. */
enum way { FRAME, PIXELS, SCALED };

static int draw(enum way way, char** args)
{
    struct frame frame;
    int end;
    int x;
    int y;
    frame.width = atoi(args[0]);
    frame.height = atoi(args[1]);
    frame.bits = (uint8_t*)calloc(stride(frame.width) * (size_t)frame.height + 1u, 1);
    if (frame.bits == NULL) {
        return 1;
    }
    if (way == PIXELS) {
        end = EXPORTED(_draw_pixels)(atoi(args[2]), atoi(args[3]), args[4], set_pixel, &frame);
    } else if (way == SCALED) {
        end = EXPORTED(_draw_scaled)(
            frame.bits, frame.width, frame.height, atoi(args[2]), atoi(args[3]), args[5], atoi(args[4]));
    } else {
        end = EXPORTED(_draw)(frame.bits, frame.width, frame.height, atoi(args[2]), atoi(args[3]), args[4]);
    }
    printf("%d\n", end);
    for (y = 0; y < frame.height; y++) {
        for (x = 0; x < frame.width; x++) {
            putchar((frame.bits[(size_t)y * stride(frame.width) + (size_t)x / 8u] & 0x80u >> (unsigned)x % 8u) != 0
                    ? '#'
                    : '.');
        }
        putchar('\n');
    }
    free(frame.bits);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "glyphs") == 0) {
        return glyphs();
    }
    if (argc == 7 && (strcmp(argv[1], "draw") == 0 || strcmp(argv[1], "pixels") == 0)) {
        return draw(strcmp(argv[1], "pixels") == 0 ? PIXELS : FRAME, argv + 2);
    }
    if (argc == 8 && strcmp(argv[1], "scaled") == 0) {
        return draw(SCALED, argv + 2);
    }
    fprintf(stderr, "usage: driver glyphs | draw W H X Y TEXT | pixels W H X Y TEXT | scaled W H X Y S TEXT\n");
    return 2;
}
