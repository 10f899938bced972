// SPDX-License-Identifier: MIT
#include "pixpare/file.hpp"

#include <cstddef>

std::int16_t FileManager::Open(const char* Name, bool Writing)
{
    Close();
    if (!String::Fits(Name)) {
        FileName.Clear();
        return 0;
    }
    FileName = Name;
    if (Writing) {
        File = Output.Open(FileName.GetString()) ? Output.Stream() : nullptr;
    } else {
        File = std::fopen(FileName.GetString(), "rb");
    }
    return File != nullptr ? 1 : 0;
}

std::int16_t FileManager::ReadOpen(const char* Name) { return Open(Name, false); }

std::int16_t FileManager::ReadOpen(String Name) { return Open(Name.GetString(), false); }

std::int16_t FileManager::WriteOpen(const char* Name) { return Open(Name, true); }

std::int16_t FileManager::WriteOpen(String Name) { return Open(Name.GetString(), true); }

// Reads byte-wise so that every byte that arrived stays in Data even when
// the last item is incomplete.
std::int16_t FileManager::Read(void* Data, std::int16_t Size)
{
    if (Size < 0) {
        return 0;
    }
    const auto wanted = static_cast<std::size_t>(Size);
    return std::fread(Data, 1, wanted, File) == wanted ? 1 : 0;
}

std::int16_t FileManager::Read(void* Data, std::int16_t Size, std::int16_t Seg)
{
    if (Size <= 0 || Seg <= 0) {
        return 0;
    }
    const auto size = static_cast<std::size_t>(Size);
    const std::size_t got = std::fread(Data, 1, size * static_cast<std::size_t>(Seg), File);
    return static_cast<std::int16_t>(got / size);
}

std::int16_t FileManager::ReadByte()
{
    const int c = std::fgetc(File);
    return c == EOF ? -1 : static_cast<std::int16_t>(c);
}

std::int16_t FileManager::Write(const void* Data, std::int16_t Size)
{
    if (Size < 0) {
        return 0;
    }
    const auto wanted = static_cast<std::size_t>(Size);
#ifdef __GLIBC__
    // One thread only: the stream lock would cost more than the copy of a
    // cell it guards.
    return fwrite_unlocked(Data, 1, wanted, File) == wanted ? 1 : 0;
#else
    return std::fwrite(Data, 1, wanted, File) == wanted ? 1 : 0;
#endif
}

std::int16_t FileManager::Write(const void* Data, std::int16_t Size, std::int16_t Seg)
{
    if (Size <= 0 || Seg <= 0) {
        return 0;
    }
    const auto size = static_cast<std::size_t>(Size);
    const std::size_t put = std::fwrite(Data, 1, size * static_cast<std::size_t>(Seg), File);
    return static_cast<std::int16_t>(put / size);
}

std::int16_t FileManager::WriteByte(std::int16_t Data)
{
    const int c = std::fputc(Data & 0xFF, File);
    return c == EOF ? -1 : static_cast<std::int16_t>(c);
}

std::int16_t FileManager::Close()
{
    if (File == nullptr) {
        return 0;
    }
    const bool writing = File == Output.Stream();
    std::FILE* closing = File;
    File = nullptr;
    const bool closed = writing ? Output.Commit() : std::fclose(closing) == 0;
    return closed ? 0 : -1;
}

std::int16_t FileManager::Seek(std::int32_t Length, std::int16_t Option)
{
    int origin = SEEK_SET;
    switch (Option) {
    case FromStart:
        origin = SEEK_SET;
        break;
    case FromCurrent:
        origin = SEEK_CUR;
        break;
    case FromEnd:
        origin = SEEK_END;
        break;
    default:
        return -1;
    }
    return std::fseek(File, Length, origin) == 0 ? 0 : -1;
}

std::int32_t FileManager::GetSize()
{
    if (File == nullptr) {
        return 0;
    }
    const long CurPos = std::ftell(File);
    if (CurPos < 0 || Seek(0, FromEnd) != 0) {
        return 0;
    }
    const long Length = std::ftell(File);
    Seek(static_cast<std::int32_t>(CurPos), FromStart);
    return Length < 0 ? 0 : static_cast<std::int32_t>(Length);
}

std::int16_t FileManager::Error() const { return File != nullptr && std::ferror(File) ? 1 : 0; }
