/* SPDX-License-Identifier: MIT */
/* Draws a line of Hangul into a 128 x 64 frame buffer, as on a small
   monochrome display, and prints the frame as text ('#' ink, '.' paper).
   Needs hangul.c and hangul.h from: hanfont c FONT [--size WxH] -o hangul.c */
#include <stdio.h>

#include "hangul.h"

#define FRAME_WIDTH 128
#define FRAME_HEIGHT 64
#define FRAME_STRIDE ((FRAME_WIDTH + 7) / 8)

int main(void)
{
    static uint8_t frame[FRAME_STRIDE * FRAME_HEIGHT];
    int x;
    int y;
    hangul_draw(frame, FRAME_WIDTH, FRAME_HEIGHT, 4, 4, "한글 글꼴 조합");
    for (y = 0; y < FRAME_HEIGHT; y++) {
        for (x = 0; x < FRAME_WIDTH; x++) {
            putchar((frame[y * FRAME_STRIDE + x / 8] & (0x80 >> (x % 8))) != 0 ? '#' : '.');
        }
        putchar('\n');
    }
    return fflush(stdout) == 0 ? 0 : 1;
}
