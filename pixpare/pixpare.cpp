// pixpare: reduces every cell of a 16 x 16 Hangul font (360 cells of 32
// bytes) to Width x Height pixels by keeping an evenly spread subset of the
// rows and columns, and writes the reduced font.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "file.hpp"

#ifdef _WIN32
#include <conio.h>
#else
#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

constexpr int CellCount = 360;
constexpr int CellBytes = 32;
constexpr int Side = 16; // pixels per side of a full-size cell
constexpr std::int16_t MaxSize = 16; // largest Width or Height accepted
constexpr std::int16_t NarrowWidth = 8; // widths up to this pack into one byte a row
constexpr std::int16_t FontBytes = CellCount * CellBytes;

// The pixels of one font byte, leftmost first, one byte (0 or 1) a pixel:
// a cell unpacks two bytes at a time instead of pixel by pixel.
constexpr auto PixelsOfByte = [] {
    std::array<std::array<unsigned char, 8>, 256> pixels {};
    for (std::size_t byte = 0; byte < pixels.size(); ++byte) {
        for (std::size_t bit = 0; bit < 8; ++bit) {
            pixels[byte][bit] = static_cast<unsigned char>((byte >> (7 - bit)) & 1U);
        }
    }
    return pixels;
}();

unsigned char Font[CellCount][CellBytes];
unsigned char Work[CellCount][CellBytes];

enum class LoadResult { Loaded, NotFound, ReadFail };

void Init()
{
    for (auto& cell : Work) {
        std::fill(std::begin(cell), std::end(cell), 0);
    }
}

// A file shorter than a whole font loads as far as it goes; the rest stays
// background. Any other read error fails the load.
LoadResult LoadFont(const char* name)
{
    FileManager File;
    if (File.ReadOpen(name) == 0) {
        return LoadResult::NotFound;
    }
    File.Read(Font, FontBytes);
    const bool failed = File.Error() != 0;
    if (File.Close() != 0 || failed) {
        return LoadResult::ReadFail;
    }
    return LoadResult::Loaded;
}

std::int16_t SaveFont(const char* name, std::int16_t Len)
{
    FileManager File;
    if (File.WriteOpen(name) == 0) {
        return 0;
    }
    bool written = true;
    for (int f = 0; written && f < CellCount; ++f) {
        for (int l = 0; written && l < Len; ++l) {
            written = File.Write(&Work[f][l], 1) == 1;
        }
    }
    if (File.Close() != 0) {
        written = false;
    }
    return written ? 1 : 0;
}

// The atoi grammar, but the value saturates at the 16-bit limits instead of
// wrapping, so that no large number can pass for a small one.
std::int16_t ParseSize(const char* text)
{
    auto isSpace
        = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r'; };
    while (isSpace(*text)) {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    constexpr std::int32_t Limit = 32768;
    std::int32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = std::min(value * 10 + (*text - '0'), Limit);
    }
    if (negative) {
        return static_cast<std::int16_t>(-value);
    }
    return static_cast<std::int16_t>(std::min<std::int32_t>(value, Limit - 1));
}

// Keeps source row or column k when the accumulator, started at the target
// size and advanced by it after every test, reaches Side; this spreads the
// kept ones evenly and always keeps the last.
void Reduce(const unsigned char* const* Tile, std::int16_t Index, std::int16_t W, std::int16_t H)
{
    // Over the columns of a kept row the column accumulator comes back to
    // its start, so every kept row keeps the same columns: find them once.
    std::array<unsigned char, Side> keptColumns {};
    std::int16_t xstep = W;
    std::int16_t tx = 0;
    for (int x = 0; x < Side; ++x) {
        if (xstep >= Side) {
            xstep -= Side;
            keptColumns[tx] = static_cast<unsigned char>(x);
            ++tx;
        }
        xstep += W;
    }

    std::array<std::array<unsigned char, Side>, Side> Temp {};
    std::int16_t ystep = H;
    std::int16_t ty = 0;
    for (int y = 0; y < Side; ++y) {
        if (ystep >= Side) {
            ystep -= Side;
            const unsigned char* row = Tile[y];
            for (int t = 0; t < tx; ++t) {
                Temp[ty][t] = row[keptColumns[t]];
            }
            ++ty;
        }
        ystep += H;
    }

    // Only the top-left W x H corner of Temp holds kept pixels; each row is
    // shifted in from the right, then moved to the left edge.
    unsigned char* cell = Work[Index];
    if (W > NarrowWidth) {
        for (int y = 0; y < H; ++y) {
            unsigned Bitmap = 0;
            for (int x = 0; x < W; ++x) {
                Bitmap = Bitmap << 1 | Temp[y][x];
            }
            Bitmap <<= Side - W;
            cell[2 * y] |= static_cast<unsigned char>(Bitmap >> 8);
            cell[2 * y + 1] |= static_cast<unsigned char>(Bitmap & 0xFF);
        }
    } else {
        for (int y = 0; y < H; ++y) {
            unsigned packed = 0;
            for (int x = 0; x < W; ++x) {
                packed = packed << 1 | Temp[y][x];
            }
            cell[y] |= static_cast<unsigned char>(packed << (NarrowWidth - W));
        }
    }
}

// Returns 0 when the working grid cannot be allocated.
std::int16_t Run(std::int16_t W, std::int16_t H)
{
    std::unique_ptr<unsigned char*[]> Tile(new (std::nothrow) unsigned char*[Side]);
    std::array<std::unique_ptr<unsigned char[]>, Side> rows;
    if (!Tile) {
        return 0;
    }
    for (int i = 0; i < Side; ++i) {
        rows[i].reset(new (std::nothrow) unsigned char[Side]);
        if (!rows[i]) {
            return 0;
        }
        Tile[i] = rows[i].get();
    }

    for (int f = 0; f < CellCount; ++f) {
        for (int i = 0; i < Side; ++i) {
            const auto& left = PixelsOfByte[Font[f][2 * i]];
            const auto& right = PixelsOfByte[Font[f][2 * i + 1]];
            std::memcpy(Tile[i], left.data(), left.size());
            std::memcpy(Tile[i] + left.size(), right.data(), right.size());
        }
        Reduce(Tile.get(), static_cast<std::int16_t>(f), W, H);
    }
    return 1;
}

// The first of the five usage lines is the empty text.
void PrintUsage()
{
    std::printf("\nwarning - only 16*16 bitmap font \n");
    std::printf("\nUse : pixpare [FONT FILE] [SAVE FILE NAME] [WIDTH] [HEIGHT]\n");
    std::printf("ex> pixpare han.fnt han10x12.fnt 10 12\n");
    std::printf("    pixpare han.fnt han8x12.fnt 8 14\n");
}

#ifndef _WIN32
termios SavedTerminal;

// A signal that ends the process during the wait still gives the terminal
// back as it was.
extern "C" void RestoreTerminalAndRaise(int sig)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminal);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
#endif

// Waits for one key, unechoed, when a person can press one; a script or a
// pipe on standard input is not kept waiting.
void WaitForKey()
{
#ifdef _WIN32
    _getch();
#else
    if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &SavedTerminal) != 0) {
        return;
    }
    termios raw = SavedTerminal;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    struct sigaction restore { };
    restore.sa_handler = RestoreTerminalAndRaise;
    sigemptyset(&restore.sa_mask);
    struct sigaction oldHup { };
    struct sigaction oldTerm { };
    sigaction(SIGHUP, &restore, &oldHup);
    sigaction(SIGTERM, &restore, &oldTerm);

    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
        char key = 0;
        while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) { }
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminal);
    sigaction(SIGHUP, &oldHup, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
#endif
}

} // namespace

int main(int c, char* name[])
{
    if (c < 5) {
        PrintUsage();
        return EXIT_FAILURE;
    }
    Init();
    switch (LoadFont(name[1])) {
    case LoadResult::NotFound:
        std::printf("ERROR: [%s] file not found\n", name[1]);
        return EXIT_FAILURE;
    case LoadResult::ReadFail:
        std::printf("ERROR: [%s] read fail \n", name[1]);
        return EXIT_FAILURE;
    case LoadResult::Loaded:
        break;
    }
    std::int16_t Width = ParseSize(name[3]);
    std::int16_t Height = ParseSize(name[4]);
    if (Width > MaxSize || Height > MaxSize) {
        std::printf("ERROR: over value \n");
        return EXIT_FAILURE;
    }
    // A negative size keeps nothing, exactly as 0 does.
    Width = std::max<std::int16_t>(Width, 0);
    Height = std::max<std::int16_t>(Height, 0);
    std::printf("WORKING......\n");
    if (Run(Width, Height) == 0) {
        std::printf("ERROR: out of memory \n");
        return EXIT_FAILURE;
    }
    const std::int16_t W = static_cast<std::int16_t>(Width > NarrowWidth ? Height * 2 : Height);
    if (SaveFont(name[2], W) == 0) {
        std::printf("ERROR: [%s] write fail \n", name[2]);
        return EXIT_FAILURE;
    }
    std::printf("\nsuccess create %s file.\n", name[2]);
    if (std::fflush(stdout) != 0) {
        return EXIT_FAILURE;
    }
    WaitForKey();
    return EXIT_SUCCESS;
}
