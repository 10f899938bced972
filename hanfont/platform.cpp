// SPDX-License-Identifier: MIT
// POSIX and Windows versions of the platform functions. Command-line
// arguments and file names reach the program in UTF-8 on Windows too, through
// the UTF-8 code page its manifest asks for (cmake/windows.cmake).
#include "hanfont/platform.hpp"

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace hanfont {

#ifdef _WIN32

const char* const PathSeparators = "/\\";

int WindowColumns()
{
    CONSOLE_SCREEN_BUFFER_INFO console {};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &console) == 0) {
        return 0;
    }
    return console.srWindow.Right - console.srWindow.Left + 1;
}

void PrepareStandardStreams()
{
    // These only fail when there is nothing to change: no such stream, or no
    // console.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

#else

const char* const PathSeparators = "/";

int WindowColumns()
{
    winsize window {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0) {
        return 0;
    }
    return window.ws_col;
}

void PrepareStandardStreams() { }

#endif

} // namespace hanfont
