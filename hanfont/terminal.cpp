#include "hanfont/terminal.hpp"

#include <cstdio>
#include <cstdlib>

#include "hanfont/platform.hpp"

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
    if (const int columns = WindowColumns(); columns > 0) {
        return columns;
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
