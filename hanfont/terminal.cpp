#include "hanfont/terminal.hpp"

#include <cstdio>
#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>

#include "hangul/font.hpp"

namespace hanfont {

namespace {

constexpr int DefaultColumns = 80;

} // namespace

void Print(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        throw hangul::Failure("cannot write to standard output", "");
    }
}

int TerminalColumns()
{
    winsize window {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col > 0) {
        return window.ws_col;
    }
    if (const char* columns = std::getenv("COLUMNS")) {
        const int value = std::atoi(columns);
        if (value > 0) {
            return value;
        }
    }
    return DefaultColumns;
}

} // namespace hanfont
