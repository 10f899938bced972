// What hanfont needs to know of the terminal it draws in.
#ifndef HANFONT_TERMINAL_HPP
#define HANFONT_TERMINAL_HPP

namespace hanfont {

// Columns of the terminal on standard output, else $COLUMNS, else 80.
int TerminalColumns();

} // namespace hanfont

#endif
