// SPDX-License-Identifier: MIT
// Output files that are written whole or not at all: the bytes go to a new
// temporary file beside the output, which replaces the output only once
// every byte reached the disk. A signal that ends the program meanwhile
// takes the temporary file with it.
#ifndef OUTFILE_OUTFILE_HPP
#define OUTFILE_OUTFILE_HPP

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>
#ifndef _WIN32
#include <signal.h>
#endif

namespace outfile {

// Writes an output file whole or not at all.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile(); // abandons when not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // A new temporary file in path's folder when path is a regular file or
    // does not exist; path itself, written in place, when it is anything
    // else (/dev/full, a FIFO, a terminal). A path that names one of this
    // process's open descriptors (/dev/stdout, /proc/self/fd/N) writes to
    // that descriptor as it is, so output the shell opened with ">>" is
    // appended to. Symlinks are followed as the kernel's fs.protected_symlinks
    // rule lets them be: in a sticky world-writable folder only a link the
    // caller or the folder's owner owns (else EACCES, and Refusal() says
    // why). Returns false with errno set, as the direct fopen(path, "wb")
    // would have failed; a file the user may not write is refused with that
    // error, never replaced.
    bool Open(const std::string& path);

    // Writes to the process's standard output as it is.
    bool OpenStandardOutput();

    std::FILE* Stream() const { return stream; }

    // Whether the output is written in place rather than through a temporary
    // file (meaningful after Open succeeded).
    bool Direct() const { return stream != nullptr && temporary.empty(); }

    // Flushes, syncs and closes; a temporary file gets the old file's
    // permission bits (0666 less the umask for a new one) and is renamed over
    // the output. false with errno set on any failure; then the temporary
    // file is gone and the old output is exactly as it was.
    bool Commit();

    // Removes the temporary file (or just closes a direct stream); the old
    // output stays.
    void Abandon();

    // Why the last Open failed when this library refused on its own (a
    // symlink it may not follow), else null: errno's text says it.
    const char* Refusal() const { return refusal; }

private:
    friend bool CommitTogether(const std::vector<OutputFile*>& files, std::size_t& failed);

    bool OpenDescriptor(int fd);
    // Commit without the rename: the temporary file holds the whole output.
    bool Finish();
    // The rename that puts a finished temporary file in place.
    bool Replace();

    std::FILE* stream = nullptr;
    std::string target; // the file the temporary one replaces; empty when direct
    std::string temporary;
    bool finished = false;
    bool existed = false; // the target existed: its owner carries over
    unsigned mode = 0; // permission bits the output ends with
    unsigned owner = 0;
    unsigned group = 0;
    const char* refusal = nullptr;
};

// While it lives, the calling thread holds back SIGHUP, SIGINT and SIGTERM,
// the signals whose handler removes the temporary files: around a step a
// signal must not cut in two, and around starting threads, which keep the
// mask they start with and so leave the handler to the threads that know
// the outputs. Nothing on Windows, which has no such handler.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
#ifndef _WIN32
    sigset_t old_;
#endif
};

// Commits a set of outputs that belong together (a source and its header):
// every temporary file is complete before the first is renamed, and the
// renames run with SIGHUP, SIGINT and SIGTERM held back, so a failure or a
// signal before them leaves every old output as it was. false with errno set
// and failed the index of the file that failed; only a rename failing after
// others succeeded (which needs the folder to change meanwhile) leaves the
// set split.
bool CommitTogether(const std::vector<OutputFile*>& files, std::size_t& failed);

} // namespace outfile

#endif
