// SPDX-License-Identifier: MIT
#include "hanfont/output.hpp"

#include <cerrno>
#include <cstring>

#include "outfile/outfile.hpp"

namespace hanfont {

namespace {

[[noreturn]] void Fail(const std::string& doing, const std::string& what, int error, const std::string& path)
{
    throw hangul::Failure(doing + " " + what + " (" + std::strerror(error) + ")", path);
}

} // namespace

void WriteOutput(const std::string& path, const std::string& what, const std::function<void(std::FILE*)>& write)
{
    outfile::OutputFile out;
    if (!out.Open(path)) {
        Fail("cannot create", what, errno, path);
    }
    // Leaving by an exception abandons the output.
    write(out.Stream());
    if (!out.Commit()) {
        Fail("cannot write", what, errno, path);
    }
}

void WriteOutput(const std::string& path, const std::string& what, const std::string& bytes)
{
    WriteOutput(path, what, [&bytes](std::FILE* out) { std::fwrite(bytes.data(), 1, bytes.size(), out); });
}

void WriteOutput(const std::string& path, const std::string& what, const std::vector<unsigned char>& bytes)
{
    WriteOutput(path, what, [&bytes](std::FILE* out) { std::fwrite(bytes.data(), 1, bytes.size(), out); });
}

void WriteFont(const hangul::Font& font, hangul::FontFormat format, const std::string& path)
{
    WriteOutput(path, "font", hangul::EncodeFont(font, format, path));
}

} // namespace hanfont
