// SPDX-License-Identifier: MIT
// pixpare: reduces every cell of a 16 x 16 Hangul font (360 cells of 32
// bytes) to Width x Height pixels by keeping an evenly spread subset of the
// rows and columns, and writes the reduced font.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "pixpare/file.hpp"

#ifdef _WIN32
#include <conio.h>
#include <windows.h>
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
constexpr int ByteBits = 8;
constexpr std::int16_t MaxSize = Side; // largest Width or Height accepted
constexpr std::int16_t NarrowWidth = ByteBits; // widths up to this pack into one byte a row
constexpr std::int16_t FontBytes = CellCount * CellBytes;
static_assert(CellBytes == Side * Side / ByteBits, "a cell is its rows of two bytes");

unsigned char Font[CellCount][CellBytes];
// Reduce writes the first Len bytes of every cell, once; the rest is never
// written or read, so the store needs no clearing first.
unsigned char Work[CellCount][CellBytes];

enum class LoadResult { Loaded, NotFound, ReadFail };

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

// One buffered write per cell: the bytes are those of a write per byte.
std::int16_t SaveFont(const char* name, std::int16_t Len)
{
    FileManager File;
    if (File.WriteOpen(name) == 0) {
        return 0;
    }
    bool written = true;
    for (int f = 0; written && f < CellCount && Len > 0; ++f) {
        written = File.Write(Work[f], Len) == 1;
    }
    // After a failed write Close does not replace the old file.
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

// The source rows or columns kept for a target size of 0 ... 16, in order.
// The accumulator starts at the size, is tested against Side before it is
// advanced by the size, and gives up Side for every index it keeps: the kept
// ones are spread evenly and always include the last. Over the columns of a
// row it comes back to its start, so every kept row keeps the same columns.
struct Selection {
    std::array<std::uint8_t, Side> index {};
    int count = 0;
};

Selection Select(std::int16_t size)
{
    Selection kept;
    std::int16_t step = size;
    for (int k = 0; k < Side; ++k) {
        if (step >= Side) {
            step -= Side;
            kept.index[static_cast<std::size_t>(kept.count++)] = static_cast<std::uint8_t>(k);
        }
        step += size;
    }
    return kept;
}

// For every value of a source row's left byte (columns 0-7) and right byte
// (columns 8-15), the kept pixels it gives, packed to the left of a 16-bit
// reduced row: kept column t lands at bit 15 - t.
struct ColumnTables {
    std::array<std::uint16_t, 256> left {};
    std::array<std::uint16_t, 256> right {};
};

ColumnTables MakeColumnTables(const Selection& columns)
{
    std::array<std::uint16_t, Side> bitOfColumn {}; // 0 for a dropped column
    for (int t = 0; t < columns.count; ++t) {
        bitOfColumn[columns.index[static_cast<std::size_t>(t)]] = static_cast<std::uint16_t>(0x8000U >> t);
    }
    // Each bit doubles the table: the values below it, with and without it.
    ColumnTables tables;
    for (std::size_t bit = 0, size = 1; bit < ByteBits; ++bit, size *= 2) {
        const std::size_t column = ByteBits - 1 - bit; // the most significant bit is the leftmost column
        for (std::size_t low = 0; low < size; ++low) {
            tables.left[size + low] = tables.left[low] | bitOfColumn[column];
            tables.right[size + low] = tables.right[low] | bitOfColumn[ByteBits + column];
        }
    }
    return tables;
}

// Packs the kept pixels of cell Index into Work[Index], RowBytes bytes a row,
// high byte first: a narrow row (Width <= 8) is just the high byte. RowBytes
// is a constant of each instance, so its loop unrolls.
template <std::int16_t RowBytes> void Reduce(const ColumnTables& columns, const Selection& rows, std::int16_t Index)
{
    const unsigned char* source = Font[Index];
    unsigned char* cell = Work[Index];
    for (int ty = 0; ty < rows.count; ++ty) {
        const std::size_t y = rows.index[static_cast<std::size_t>(ty)];
        const unsigned Bitmap = columns.left[source[2 * y]] | columns.right[source[2 * y + 1]];
        for (int b = 0; b < RowBytes; ++b) {
            cell[ty * RowBytes + b] = static_cast<unsigned char>(Bitmap >> (ByteBits * (1 - b)));
        }
    }
}

void Run(std::int16_t W, std::int16_t H, std::int16_t RowBytes)
{
    const ColumnTables columns = MakeColumnTables(Select(W));
    const Selection rows = Select(H);
    const auto reduce = RowBytes == 2 ? Reduce<2> : Reduce<1>;
    for (std::int16_t f = 0; f < CellCount; ++f) {
        reduce(columns, rows, f);
    }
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

// A signal that ends the wait gives the terminal back as it was. SIGTTOU is
// blocked all through the wait, so the restore cannot stop the process even
// when it has left the foreground meanwhile.
extern "C" void RestoreTerminalAndRaise(int sig)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminal);
    std::signal(sig, SIG_DFL);
    std::raise(sig); // delivered, with the default action, once this returns
}

constexpr std::array<int, 3> EndingSignals {SIGHUP, SIGINT, SIGTERM};
#endif

// A person can press a key only at a terminal that shows the prompt and
// reads from this process: a script, a pipe, a redirected output or a
// background job is never kept waiting.
bool SomeoneCanPressAKey()
{
#ifdef _WIN32
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0
        && GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
#else
    return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0 && tcgetpgrp(STDIN_FILENO) == getpgrp();
#endif
}

// Waits for one key, unechoed, and discards it.
void WaitForKey()
{
    if (!SomeoneCanPressAKey()) {
        return;
    }
#ifdef _WIN32
    _getch();
#else
    if (tcgetattr(STDIN_FILENO, &SavedTerminal) != 0) {
        return;
    }
    // Blocked, SIGTTOU and SIGTTIN cannot stop the process: a terminal call
    // made from the background is done, and a read fails, ending the wait.
    sigset_t jobControl;
    sigset_t oldMask;
    sigemptyset(&jobControl);
    sigaddset(&jobControl, SIGTTOU);
    sigaddset(&jobControl, SIGTTIN);
    sigprocmask(SIG_BLOCK, &jobControl, &oldMask);

    struct sigaction restore { };
    restore.sa_handler = RestoreTerminalAndRaise;
    sigemptyset(&restore.sa_mask);
    for (int sig : EndingSignals) {
        sigaddset(&restore.sa_mask, sig);
    }
    std::array<struct sigaction, EndingSignals.size()> oldActions {};
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        sigaction(EndingSignals[i], &restore, &oldActions[i]);
    }

    termios raw = SavedTerminal;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
        char key = 0;
        while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) { }
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminal);

    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        sigaction(EndingSignals[i], &oldActions[i], nullptr);
    }
    sigprocmask(SIG_SETMASK, &oldMask, nullptr);
#endif
}

} // namespace

int main(int c, char* name[])
{
    if (c < 5) {
        PrintUsage();
        return EXIT_FAILURE;
    }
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
    const std::int16_t RowBytes = Width > NarrowWidth ? 2 : 1;
    Run(Width, Height, RowBytes);
    const std::int16_t W = static_cast<std::int16_t>(Height * RowBytes);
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
