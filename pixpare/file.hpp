// SPDX-License-Identifier: MIT
// Owner of one buffered binary file stream that remembers its name.
#ifndef PIXPARE_FILE_HPP
#define PIXPARE_FILE_HPP

#include <cstdint>
#include <cstdio>

#include "outfile/outfile.hpp"
#include "pixpare/string.hpp"

// Results follow the tool convention: 1 for success, 0 for failure, except
// where the stream library's own results are passed on. A file opened for
// writing is replaced only when Close succeeds; until then, and after any
// failure, the old file stays as it was.
class FileManager {
public:
    enum SeekOrigin : std::int16_t { FromStart = 0, FromCurrent = 1, FromEnd = 2 };

    FileManager() { FileName.Clear(); }

    // Names longer than String holds are refused, never cut. Opening a
    // manager that is open closes the old stream first.
    std::int16_t ReadOpen(const char* Name);
    std::int16_t ReadOpen(String Name);
    std::int16_t WriteOpen(const char* Name);
    std::int16_t WriteOpen(String Name);

    std::int16_t Read(void* Data, std::int16_t Size);
    std::int16_t Read(void* Data, std::int16_t Size, std::int16_t Seg);
    std::int16_t ReadByte();
    std::int16_t Write(const void* Data, std::int16_t Size);
    std::int16_t Write(const void* Data, std::int16_t Size, std::int16_t Seg);
    std::int16_t WriteByte(std::int16_t Data);
    // Closing a manager that is not open does nothing and succeeds.
    std::int16_t Close();
    std::int16_t Seek(std::int32_t Length, std::int16_t Option);
    std::int32_t GetSize();

    // 1 once the stream has seen a read or write error; a short read at the
    // end of the file is not an error.
    std::int16_t Error() const;

private:
    std::int16_t Open(const char* Name, bool Writing);

    std::FILE* File = nullptr;
    String FileName;
    outfile::OutputFile Output; // owns File while writing
};

#endif
