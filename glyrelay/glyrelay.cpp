// SPDX-License-Identifier: MIT
// glyrelay: converts an IYAGI Hangul font into a plain full-size font of
// 360 cells, dropping IYAGI's padding cells and blanking the first cell of
// every glyph set.
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "outfile/outfile.hpp"

namespace {

constexpr char HeaderText[] = "KSR (c) Kheun Sa Ram font header";
constexpr std::size_t HeaderLength = sizeof HeaderText - 1;
constexpr std::size_t FirstSetOffset = 224;
constexpr std::size_t CellBytes = 32;

// Each glyph set is a block of used cells, the first blank, followed in the
// IYAGI file by padding cells.
struct SetGroup {
    std::size_t sets;
    std::size_t usedCells;
    std::size_t paddingCells;
};
constexpr std::array<SetGroup, 3> Groups {{{8, 20, 3}, {4, 22, 1}, {4, 28, 3}}};

constexpr std::size_t CellsOf(bool withPadding)
{
    std::size_t cells = 0;
    for (const SetGroup& group : Groups) {
        cells += group.sets * (group.usedCells + (withPadding ? group.paddingCells : 0));
    }
    return cells;
}
constexpr std::size_t FontBytes = CellsOf(false) * CellBytes;
// The source is needed up to its last used byte: the padding after the last
// set may be missing.
constexpr std::size_t SourceBytes = FirstSetOffset + CellsOf(true) * CellBytes - Groups.back().paddingCells * CellBytes;
static_assert(CellsOf(false) == 360 && FontBytes == 11520, "the 8 x 4 x 4 layout");
static_assert(SourceBytes == 12928, "a complete IYAGI font");

// The source as far as it is used, read in one go; bytes a short source does
// not supply stay zero.
unsigned char source[SourceBytes];
unsigned char font[FontBytes];

// Drops the padding cells and blanks the first cell of every set.
void CopyBlocks()
{
    const unsigned char* from = source + FirstSetOffset;
    unsigned char* to = font;
    for (const SetGroup& group : Groups) {
        const std::size_t block = group.usedCells * CellBytes;
        for (std::size_t i = 0; i < group.sets; ++i) {
            std::memcpy(to, from, block);
            std::memset(to, 0, CellBytes);
            to += block;
            from += block + group.paddingCells * CellBytes;
        }
    }
}

// The second of the three usage lines is the empty text.
void PrintUsage()
{
    std::printf("\nIYAGI FONT Convert to 16*16 font\n");
    std::printf("use : glyrelay [source font filename] [dest font filename]\n");
}

} // namespace

int main(int count, char* name[])
{
    char header[HeaderLength + 1] = {};
    if (count < 3) {
        PrintUsage();
        return EXIT_FAILURE;
    }
    // DEST is replaced only once the whole font is written; every failure
    // before leaves it as it was, and it may name SOURCE.
    outfile::OutputFile WF;
    if (!WF.Open(name[2])) {
        std::printf("\nError : [%s] file can,t create \n", name[2]);
        return EXIT_FAILURE;
    }
    std::FILE* RF = std::fopen(name[1], "rb");
    if (RF == nullptr) {
        std::printf("\nError : [%s] file not found \n", name[1]);
        return EXIT_FAILURE;
    }
    // Unbuffered, the read goes straight into source; it reads on through
    // short reads, so a pipe gives what a file gives.
    bool readFailed = std::setvbuf(RF, nullptr, _IONBF, 0) != 0;
    const std::size_t got = readFailed ? 0 : std::fread(source, 1, SourceBytes, RF);
    readFailed = readFailed || std::ferror(RF) != 0;
    if (std::fclose(RF) != 0) {
        readFailed = true;
    }
    const auto readFail = [&] {
        std::printf("\nError : [%s] file read fail \n", name[1]);
        return EXIT_FAILURE;
    };
    if (readFailed && got < HeaderLength) {
        return readFail();
    }
    std::memcpy(header, source, HeaderLength);
    if (std::strcmp(header, HeaderText) != 0) {
        std::printf("\nError : [%s] file not IYAGI FONT \n", name[1]);
        return EXIT_FAILURE;
    }
    std::printf("\nWorking: [%s] font file load.....\n", name[1]);
    if (readFailed) {
        return readFail();
    }
    CopyBlocks();
    if (std::fwrite(font, FontBytes, 1, WF.Stream()) != 1 || !WF.Commit()) {
        std::printf("\nError : [%s] file write fail \n", name[2]);
        return EXIT_FAILURE;
    }
    std::printf("\nSuccess: [%s] make file \n", name[2]);
    return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
