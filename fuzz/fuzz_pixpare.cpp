// SPDX-License-Identifier: MIT
// libFuzzer harness: pixpare run in-process (its main renamed by the build)
// on a FONTFILE made of the input's bytes, with WIDTH and HEIGHT as text from
// the input (any atoi-like text, extreme numbers included); SAVEFILE is
// /dev/null.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/scratch.hpp"

int PixpareMain(int count, char* name[]);

namespace {

// The input: the lengths of WIDTH and HEIGHT (a byte each), their text, then
// the font's bytes.
constexpr std::size_t HeaderBytes = 2;
constexpr std::size_t LongestNumber = 24;
constexpr std::size_t FullSizeBytes = 11520;

std::string Take(const std::uint8_t*& at, const std::uint8_t* end, std::size_t wanted)
{
    const std::size_t length = std::min(wanted % LongestNumber, static_cast<std::size_t>(end - at));
    std::string text(at, at + length);
    at += length;
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < HeaderBytes) {
        return 0;
    }
    const std::uint8_t* at = data + HeaderBytes;
    const std::uint8_t* const end = data + size;
    std::string width = Take(at, end, data[0]);
    std::string height = Take(at, end, data[1]);
    std::vector<std::uint8_t> font(at, end);
    // Most lengths are no font; an odd first length byte makes this one.
    if (data[0] % 2 != 0) {
        font.resize(FullSizeBytes);
    }
    std::string program = "pixpare";
    std::string from = fuzzing::Folder().Put("font", font.data(), font.size());
    std::string to = "/dev/null";
    char* argv[] = {program.data(), from.data(), to.data(), width.data(), height.data(), nullptr};
    const int status = PixpareMain(5, argv);
    if (status != 0 && status != 1) {
        __builtin_trap(); // the exit status is 0 or 1
    }
    return 0;
}
