#include "hanfont/output.hpp"

#include <cerrno>
#include <cstring>

#include "hangul/font.hpp"

namespace hanfont {

namespace {

[[noreturn]] void Fail(const std::string& doing, const std::string& what, int error, const std::string& path)
{
    throw hangul::Failure(doing + " " + what + " (" + std::strerror(error) + ")", path);
}

} // namespace

void WriteOutput(const std::string& path, const std::string& what, const std::function<void(std::FILE*)>& write)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        Fail("cannot create", what, errno, path);
    }
    try {
        write(out);
    } catch (...) {
        std::fclose(out);
        throw;
    }
    // A failed write leaves its reason in errno and the stream's error flag.
    if (std::ferror(out) != 0 || std::fflush(out) != 0) {
        const int error = errno;
        std::fclose(out);
        Fail("cannot write", what, error, path);
    }
    if (std::fclose(out) != 0) {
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

} // namespace hanfont
