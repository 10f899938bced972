// SPDX-License-Identifier: MIT
#include "outfile/outfile.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace outfile {

namespace {

// Keeps a temporary name within the 255 bytes a folder entry may have.
constexpr std::size_t MaxTemporaryStem = 200;

#ifdef _WIN32
constexpr const char* Separators = "/\\";
#else
constexpr const char* Separators = "/";
#endif

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of(Separators);
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of(Separators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TemporaryPattern(const std::string& target)
{
    return FolderOf(target) + "/." + NameOf(target).substr(0, MaxTemporaryStem) + ".XXXXXX";
}

#ifndef _WIN32
constexpr int MaxLinks = 40; // as the kernel's limit on a chain of symlinks

// Follows symlinks in the last part of path, so that a link's target is what
// gets replaced, not the link. false with errno set when the chain cannot be
// followed.
bool FollowLinks(std::string& path)
{
    for (int i = 0; i < MaxLinks; ++i) {
        struct stat st { };
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return true;
        }
        std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0) {
            return false;
        }
        if (static_cast<std::size_t>(length) >= link.size()) {
            continue; // the link changed while it was read: read it again
        }
        const std::string to(link.data(), static_cast<std::size_t>(length));
        path = to.front() == '/' ? to : FolderOf(path) + "/" + to;
    }
    errno = ELOOP;
    return false;
}

mode_t CurrentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}
#endif

} // namespace

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::string& path)
{
    Abandon();
    std::string resolved = path;
#ifdef _WIN32
    struct _stat st { };
    const bool found = _stat(resolved.c_str(), &st) == 0;
    const bool regular = found && (st.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat st { };
    const bool followed = FollowLinks(resolved);
    const bool found = followed && stat(resolved.c_str(), &st) == 0;
    const bool regular = found && S_ISREG(st.st_mode);
#endif
    // A device, a FIFO, an empty name, a name ending in a separator or a path
    // this cannot make sense of: the direct open writes it, or fails exactly
    // as it would.
    const bool namesNoFile = path.empty() || std::string(Separators).find(path.back()) != std::string::npos;
    if (namesNoFile || (found ? !regular : errno != ENOENT)) {
        stream = std::fopen(path.c_str(), "wb");
        return stream != nullptr;
    }

    if (found) {
        // The open the tools used to do, less the truncation: it refuses a
        // file that may not be written, with its own error.
        const int probe = open(resolved.c_str(), O_WRONLY);
        if (probe < 0 || close(probe) != 0) {
            return false;
        }
    }

    std::string name = TemporaryPattern(resolved);
#ifdef _WIN32
    if (_mktemp_s(name.data(), name.size() + 1) != 0) {
        return false;
    }
    const int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    mode = 0;
#else
    const int fd = mkstemp(name.data());
    mode = found ? static_cast<unsigned>(st.st_mode & 07777) : static_cast<unsigned>(0666 & ~CurrentUmask());
    owner = static_cast<unsigned>(st.st_uid);
    group = static_cast<unsigned>(st.st_gid);
#endif
    if (fd < 0) {
        return false;
    }
    stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        std::remove(name.c_str());
        errno = error;
        return false;
    }
    target = resolved;
    temporary = name;
    existed = found;
    return true;
}

bool OutputFile::Commit()
{
    if (stream == nullptr) {
        errno = EBADF;
        return false;
    }
    // The first failure decides the result and its errno.
    bool done = true;
    int error = 0;
    const auto step = [&](auto&& action) {
        if (done && !action()) {
            done = false;
            error = errno;
        }
    };
    // A write that failed earlier marks the stream and left errno as it set
    // it; a later flush may well succeed.
    step([&] { return std::ferror(stream) == 0; });
    std::FILE* closing = stream;
    stream = nullptr;
    if (!temporary.empty()) {
        step([&] { return std::fflush(closing) == 0; });
#ifdef _WIN32
        step([&] { return _commit(_fileno(closing)) == 0; });
#else
        const int fd = fileno(closing);
        // Root keeps the old owner; anyone else owns what they write, as when
        // a file is saved anew. Ownership goes first: chown clears set-id bits.
        if (existed && geteuid() == 0) {
            step([&] { return fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0; });
        }
        step([&] { return fchmod(fd, static_cast<mode_t>(mode)) == 0; });
        step([&] { return fsync(fd) == 0; });
#endif
    }
    // The stream is closed whatever happened before.
    if (std::fclose(closing) != 0 && done) {
        done = false;
        error = errno;
    }
    if (temporary.empty()) {
        errno = error;
        return done;
    }
#ifdef _WIN32
    step([&] {
        errno = EACCES;
        return MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    });
#else
    step([&] { return std::rename(temporary.c_str(), target.c_str()) == 0; });
#endif
    if (!done) {
        std::remove(temporary.c_str());
    }
    temporary.clear();
    errno = error;
    return done;
}

void OutputFile::Abandon()
{
    const int error = errno;
    if (stream != nullptr) {
        // What was written is thrown away, so a failed close changes nothing.
        std::fclose(stream);
        stream = nullptr;
    }
    if (!temporary.empty()) {
        std::remove(temporary.c_str());
        temporary.clear();
    }
    errno = error;
}

} // namespace outfile
