// SPDX-License-Identifier: MIT
// Output files that are written whole or not at all: the bytes go to a new
// temporary file beside the output, which replaces the output only once
// every byte reached the disk.
#ifndef OUTFILE_OUTFILE_HPP
#define OUTFILE_OUTFILE_HPP

#include <cstdio>
#include <string>

namespace outfile {

// Writes an output file whole or not at all.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile(); // abandons when not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // A new temporary file in path's folder when path is a regular file or
    // does not exist (symlinks are followed: the target is what gets
    // replaced); path itself, opened directly ("wb"), when it is anything
    // else (/dev/stdout, /dev/full, a FIFO). Returns false with errno set, as
    // the direct fopen(path, "wb") would have failed; a file the user may not
    // write is refused with that error, never replaced.
    bool Open(const std::string& path);

    std::FILE* Stream() const { return stream; }

    // Flushes, syncs and closes; a temporary file gets the old file's
    // permission bits (0666 less the umask for a new one) and is renamed over
    // the output. false with errno set on any failure; then the temporary
    // file is gone and the old output is exactly as it was.
    bool Commit();

    // Removes the temporary file (or just closes a direct stream); the old
    // output stays.
    void Abandon();

private:
    std::FILE* stream = nullptr;
    std::string target; // the file the temporary one replaces; empty when direct
    std::string temporary;
    bool existed = false; // the target existed: its owner carries over
    unsigned mode = 0; // permission bits the output ends with
    unsigned owner = 0;
    unsigned group = 0;
};

} // namespace outfile

#endif
