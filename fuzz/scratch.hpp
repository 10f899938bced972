// SPDX-License-Identifier: MIT
// For harnesses that run a whole command: the input's pieces as files in a
// private folder in memory (/dev/shm where there is one), removed at exit.
#ifndef FUZZ_SCRATCH_HPP
#define FUZZ_SCRATCH_HPP

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzing {

class Scratch {
public:
    Scratch()
    {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/hanfont-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root = pattern;
    }
    ~Scratch() { std::filesystem::remove_all(root); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string Path(const std::string& name) const { return root + "/" + name; }

    // Writes bytes to the file name; aborts when it cannot, which is no
    // fault of the code under test.
    std::string Put(const std::string& name, const std::uint8_t* data, std::size_t size) const
    {
        const std::string path = Path(name);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
            std::abort();
        }
        return path;
    }

private:
    std::string root;
};

// The one scratch folder of the process.
inline const Scratch& Folder()
{
    static const Scratch scratch;
    return scratch;
}

} // namespace fuzzing

#endif
