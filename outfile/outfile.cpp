// SPDX-License-Identifier: MIT
#include "outfile/outfile.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/vfs.h>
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

constexpr const char* ProtectedLink
    = "refusing to follow a symlink in a sticky world-writable folder that neither you nor the folder's owner own";

// The temporary files of this process, for the signal handler: it may only
// read what is already there, so names are plain pointers in fixed slots.
constexpr std::size_t TemporarySlots = 16;
std::atomic<const char*> temporaries[TemporarySlots];
constexpr int EndingSignals[] = {SIGHUP, SIGINT, SIGTERM};
constexpr std::size_t EndingSignalCount = sizeof EndingSignals / sizeof EndingSignals[0];
struct sigaction previousActions[EndingSignalCount];
bool handled[EndingSignalCount];
int tracked = 0;

extern "C" void RemoveTemporariesAndRaise(int sig)
{
    for (std::atomic<const char*>& slot : temporaries) {
        if (const char* name = slot.load()) {
            unlink(name);
        }
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig); // delivered, with the default action, once this returns
}

// Registers name for removal by a signal; the first registration installs
// the handler, except for a signal the caller ignores (nohup).
void Track(const char* name)
{
    if (tracked++ == 0) {
        struct sigaction remove { };
        remove.sa_handler = RemoveTemporariesAndRaise;
        sigemptyset(&remove.sa_mask);
        for (int sig : EndingSignals) {
            sigaddset(&remove.sa_mask, sig);
        }
        for (std::size_t i = 0; i < EndingSignalCount; ++i) {
            handled[i] = sigaction(EndingSignals[i], nullptr, &previousActions[i]) == 0
                && previousActions[i].sa_handler != SIG_IGN
                && sigaction(EndingSignals[i], &remove, nullptr) == 0;
        }
    }
    for (std::atomic<const char*>& slot : temporaries) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, name)) {
            return;
        }
    }
}

// The last registration gone, the caller's handlers come back.
void Untrack(const char* name)
{
    for (std::atomic<const char*>& slot : temporaries) {
        const char* mine = name;
        slot.compare_exchange_strong(mine, nullptr);
    }
    if (--tracked == 0) {
        for (std::size_t i = 0; i < EndingSignalCount; ++i) {
            if (handled[i]) {
                sigaction(EndingSignals[i], &previousActions[i], nullptr);
            }
        }
    }
}

// fs.protected_symlinks: in a sticky world-writable folder, a link is
// followed only when the caller or the folder's owner owns it.
bool MayFollow(const struct stat& link, const std::string& folder)
{
    struct stat dir { };
    if (stat(folder.c_str(), &dir) != 0) {
        return true; // the open that follows fails as it would
    }
    const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == geteuid() || link.st_uid == dir.st_uid;
}

// A link in /proc: /proc/self/fd/N, the target of /dev/stdout and /dev/fd/N.
bool InProcessFolder(const std::string& folder)
{
#ifdef __linux__
    constexpr long ProcMagic = 0x9fa0; // PROC_SUPER_MAGIC
    struct statfs fs { };
    return statfs(folder.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == ProcMagic;
#else
    return folder == "/dev/fd";
#endif
}

// The descriptor of this process that the /proc link path is, or -1.
int OwnDescriptor(const std::string& path)
{
    const std::string name = NameOf(path);
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    const int fd = std::atoi(name.c_str());
    struct stat named { };
    struct stat open { };
    const bool same = stat(path.c_str(), &named) == 0 && fstat(fd, &open) == 0 && named.st_dev == open.st_dev
        && named.st_ino == open.st_ino;
    return same ? fd : -1;
}

mode_t CurrentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}
#endif

} // namespace

#ifndef _WIN32
EndingSignalsHeld::EndingSignalsHeld()
{
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : EndingSignals) {
        sigaddset(&ending, sig);
    }
    pthread_sigmask(SIG_BLOCK, &ending, &old_);
}

EndingSignalsHeld::~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
#else
EndingSignalsHeld::EndingSignalsHeld() = default;
EndingSignalsHeld::~EndingSignalsHeld() = default;
#endif

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::OpenDescriptor(int fd)
{
#ifdef _WIN32
    const int copy = _dup(fd);
    if (copy >= 0) {
        _setmode(copy, _O_BINARY);
    }
#else
    const int copy = dup(fd);
#endif
    if (copy < 0) {
        return false;
    }
    stream = fdopen(copy, "wb"); // opens nothing anew: no truncation
    if (stream == nullptr) {
        const int error = errno;
        close(copy);
        errno = error;
        return false;
    }
    return true;
}

bool OutputFile::OpenStandardOutput()
{
    Abandon();
    refusal = nullptr;
    std::fflush(stdout);
    return OpenDescriptor(fileno(stdout));
}

bool OutputFile::Open(const std::string& path)
{
    Abandon();
    refusal = nullptr;
    // A device, a FIFO, an empty name, a name ending in a separator or a path
    // this cannot make sense of: the direct open writes it, or fails exactly
    // as it would.
    const auto openDirectly = [&] {
        stream = std::fopen(path.c_str(), "wb");
        return stream != nullptr;
    };
    if (path.empty() || std::string(Separators).find(path.back()) != std::string::npos) {
        return openDirectly();
    }
    std::string resolved = path;
#ifdef _WIN32
    struct _stat st { };
    const bool found = _stat(resolved.c_str(), &st) == 0;
    const bool regular = found && (st.st_mode & _S_IFMT) == _S_IFREG;
#else
    // The links of the last part are followed here, so that a link's target
    // is what gets replaced, not the link.
    struct stat st { };
    for (int links = 0;; ++links) {
        if (links == MaxLinks) {
            errno = ELOOP;
            return false;
        }
        if (lstat(resolved.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            break;
        }
        const std::string folder = FolderOf(resolved);
        if (InProcessFolder(folder)) {
            const int fd = OwnDescriptor(resolved);
            return fd >= 0 ? OpenDescriptor(fd) : openDirectly();
        }
        if (!MayFollow(st, folder)) {
            refusal = ProtectedLink;
            errno = EACCES;
            return false;
        }
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t length = readlink(resolved.c_str(), link.data(), link.size());
        if (length < 0) {
            return openDirectly();
        }
        if (static_cast<std::size_t>(length) >= link.size()) {
            continue; // the link changed while it was read: read it again
        }
        link.resize(static_cast<std::size_t>(length));
        resolved = link.front() == '/' ? link : folder + "/" + link;
    }
    const bool found = stat(resolved.c_str(), &st) == 0;
    const bool regular = found && S_ISREG(st.st_mode);
#endif
    if (found ? !regular : errno != ENOENT) {
        return openDirectly();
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
    if (fd >= 0) {
        temporary = name;
    }
    mode = 0;
#else
    int fd = -1;
    {
        // An ending signal between making the file and tracking it would
        // leave the file behind: it waits until the file is tracked.
        const EndingSignalsHeld held;
        fd = mkstemp(name.data());
        if (fd >= 0) {
            temporary = name;
            Track(temporary.c_str());
        }
    }
    mode = found ? static_cast<unsigned>(st.st_mode & 07777) : static_cast<unsigned>(0666 & ~CurrentUmask());
    owner = static_cast<unsigned>(st.st_uid);
    group = static_cast<unsigned>(st.st_gid);
#endif
    if (fd < 0) {
        return false;
    }
    target = resolved;
    stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        Abandon();
        errno = error;
        return false;
    }
    existed = found;
    finished = false;
    return true;
}

bool OutputFile::Finish()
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
    finished = done && !temporary.empty();
    if (!done) {
        Abandon();
        errno = error;
    }
    return done;
}

bool OutputFile::Replace()
{
    if (!finished) {
        return true; // written in place
    }
#ifdef _WIN32
    errno = EACCES;
    const bool done
        = MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    const bool done = std::rename(temporary.c_str(), target.c_str()) == 0;
#endif
    const int error = errno;
    if (done) {
#ifndef _WIN32
        Untrack(temporary.c_str());
#endif
        temporary.clear();
    }
    finished = false;
    Abandon();
    errno = error;
    return done;
}

bool OutputFile::Commit() { return Finish() && Replace(); }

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
#ifndef _WIN32
        Untrack(temporary.c_str());
#endif
        temporary.clear();
    }
    finished = false;
    errno = error;
}

bool CommitTogether(const std::vector<OutputFile*>& files, std::size_t& failed)
{
    const auto fail = [&](std::size_t at) {
        const int error = errno;
        for (OutputFile* file : files) {
            file->Abandon();
        }
        failed = at;
        errno = error;
        return false;
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i]->Finish()) {
            return fail(i);
        }
    }
    const EndingSignalsHeld held;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i]->Replace()) {
            return fail(i);
        }
    }
    return true;
}

} // namespace outfile
