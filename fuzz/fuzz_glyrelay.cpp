// SPDX-License-Identifier: MIT
// libFuzzer harness: glyrelay run in-process (its main renamed by the build)
// on a SOURCE made of the input's bytes, with the IYAGI header put in front
// of most of them so the conversion runs; DEST is /dev/null.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/scratch.hpp"

int GlyrelayMain(int count, char* name[]);

namespace {

constexpr char Header[] = "KSR (c) Kheun Sa Ram font header";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    std::vector<std::uint8_t> source(data + 1, data + size);
    if (data[0] % 4 != 0) {
        source.insert(source.begin(), Header, Header + std::strlen(Header));
    }
    std::string program = "glyrelay";
    std::string from = fuzzing::Folder().Put("source", source.data(), source.size());
    std::string to = "/dev/null";
    char* argv[] = {program.data(), from.data(), to.data(), nullptr};
    const int status = GlyrelayMain(3, argv);
    if (status != 0 && status != 1) {
        __builtin_trap(); // the exit status is 0 or 1
    }
    return 0;
}
