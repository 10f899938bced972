// SPDX-License-Identifier: MIT
// POSIX and Windows versions of the platform functions. Command-line
// arguments and file names reach the program in UTF-8 on Windows too, through
// the UTF-8 code page its manifest asks for (cmake/windows.cmake).
#include "hanfont/platform.hpp"

#include <cerrno>

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif
#include <sys/stat.h>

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

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

namespace {

// The file's volume and index, or false when it cannot be opened.
bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info)
{
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return known;
}

} // namespace

bool SameFile(const std::string& first, const std::string& second)
{
    BY_HANDLE_FILE_INFORMATION a {};
    BY_HANDLE_FILE_INFORMATION b {};
    return FileIdentity(first, a) && FileIdentity(second, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber
        && a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

bool IsStandardOutput(const std::string& path)
{
    BY_HANDLE_FILE_INFORMATION a {};
    BY_HANDLE_FILE_INFORMATION b {};
    return FileIdentity(path, a) && GetFileInformationByHandle(GetStdHandle(STD_OUTPUT_HANDLE), &b) != 0
        && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh
        && a.nFileIndexLow == b.nFileIndexLow;
}

FolderLock::FolderLock(const std::string&) { }

FolderLock::~FolderLock() = default;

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

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

bool SameFile(const std::string& first, const std::string& second)
{
    struct stat a { };
    struct stat b { };
    return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

bool IsStandardOutput(const std::string& path)
{
    struct stat a { };
    struct stat b { };
    return stat(path.c_str(), &a) == 0 && fstat(STDOUT_FILENO, &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

FolderLock::FolderLock(const std::string& folder)
    : descriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    while (descriptor >= 0 && flock(descriptor, LOCK_EX) != 0 && errno == EINTR) { }
}

FolderLock::~FolderLock()
{
    if (descriptor >= 0) {
        close(descriptor); // which unlocks
    }
}

void PrepareStandardStreams() { }

#endif

bool IsSpecialFile(const std::string& path)
{
    struct stat status { };
    if (stat(path.c_str(), &status) != 0) {
        return false;
    }
    const auto type = status.st_mode & S_IFMT;
    return type != S_IFREG && type != S_IFDIR;
}

} // namespace hanfont
