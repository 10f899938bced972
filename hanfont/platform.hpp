// SPDX-License-Identifier: MIT
// What differs between POSIX systems and Windows for hanfont: the terminal,
// standard output and paths. Everything else is plain C++.
#ifndef HANFONT_PLATFORM_HPP
#define HANFONT_PLATFORM_HPP

#include <string>

namespace hanfont {

// The characters that end a folder name in a path: '/' and, on Windows, '\'.
extern const char* const PathSeparators;

// Columns of the terminal (or Windows console) that standard output is, or 0
// when it is none.
int WindowColumns();

// Whether standard error is a terminal (or Windows console) a person reads.
bool StandardErrorIsTerminal();

// Whether two paths name one existing file (the same inode, or on Windows the
// same volume and file index), whatever links lead there.
bool SameFile(const std::string& first, const std::string& second);

// Whether path names the file standard output is open on.
bool IsStandardOutput(const std::string& path);

// Whether path is something other than a regular file or a folder, such as
// a device (/dev/stdout, NUL).
bool IsSpecialFile(const std::string& path);

// While it lives, other processes' FolderLocks of the same folder wait
// (flock on the folder). Where a folder cannot be locked (on Windows, or a
// folder that cannot be opened for reading) it does nothing.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int descriptor = -1;
};

// Makes standard output and standard error take bytes as they are (no "\n"
// to "\r\n" on Windows) and a Windows console show UTF-8 as UTF-8. Runs
// before any output.
void PrepareStandardStreams();

} // namespace hanfont

#endif
