// What hanfont needs to know of the terminal it draws in.
#ifndef HANFONT_TERMINAL_HPP
#define HANFONT_TERMINAL_HPP

#include <string>

namespace hanfont {

// Writes text on standard output; throws hangul::Failure when it cannot.
void Print(const std::string& text);

// Columns of the terminal on standard output, else $COLUMNS, else 80.
int TerminalColumns();

} // namespace hanfont

#endif
