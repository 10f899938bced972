#include "hanfont/terminal.hpp"

#include <cstdlib>

#include "hanfont/platform.hpp"

namespace hanfont {

namespace {

constexpr int DefaultColumns = 80;

} // namespace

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
