// SPDX-License-Identifier: MIT
/* The least work glyrelay's job needs, for comparison only: read the used
 * part of the IYAGI font in one go, check the header, drop the padding,
 * blank the first cell of every set, print the same lines, and replace DEST
 * whole through a temporary file. Usage: floor_glyrelay SOURCE DEST */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

enum { CellBytes = 32, FirstSet = 224, SourceBytes = 12928, FontBytes = 11520 };

static const char header[] = "KSR (c) Kheun Sa Ram font header";
static unsigned char source[SourceBytes];
static unsigned char font[FontBytes];

static int Print(const char* before, const char* name, const char* after)
{
    struct iovec line[3]
        = {{(void*)before, strlen(before)}, {(void*)name, strlen(name)}, {(void*)after, strlen(after)}};
    return writev(1, line, 3) < 0;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        return 1;
    }
    const int in = open(argv[1], O_RDONLY);
    if (in < 0 || read(in, source, sizeof source) < 0 || close(in) != 0
        || memcmp(source, header, sizeof header - 1) != 0) {
        return 1;
    }
    if (Print("\nWorking: [", argv[1], "] font file load.....\n")) {
        return 1;
    }
    static const struct {
        int sets, used, padding;
    } groups[3] = {{8, 20, 3}, {4, 22, 1}, {4, 28, 3}};
    const unsigned char* from = source + FirstSet;
    unsigned char* to = font;
    for (int g = 0; g < 3; ++g) {
        for (int s = 0; s < groups[g].sets; ++s) {
            memcpy(to, from, (size_t)groups[g].used * CellBytes);
            memset(to, 0, CellBytes);
            to += groups[g].used * CellBytes;
            from += (groups[g].used + groups[g].padding) * CellBytes;
        }
    }
    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.XXXXXX", argv[2]);
    const int out = mkstemp(temporary);
    if (out < 0 || write(out, font, sizeof font) != (ssize_t)sizeof font || fchmod(out, 0644) != 0 || fsync(out) != 0
        || close(out) != 0 || rename(temporary, argv[2]) != 0) {
        return 1;
    }
    return Print("\nSuccess: [", argv[2], "] make file \n");
}
