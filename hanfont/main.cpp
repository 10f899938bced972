// SPDX-License-Identifier: MIT
// hanfont: the front end for Hangul fonts of the 8 x 4 x 4 family: looks at
// them and takes them to other tools.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "hanfont/commands.hpp"
#include "hanfont/platform.hpp"

namespace {

// Replacing the input font by what was made of it would lose the font.
void RefuseOutputOverInput(const hanfont::Request& request)
{
    if (!request.output.empty() && hanfont::SameFile(request.font, request.output)) {
        throw hangul::Failure("output and input are the same file", request.output);
    }
}

void Run(const hanfont::Request& request)
{
    RefuseOutputOverInput(request);
    using hanfont::Command;
    switch (request.command) {
    case Command::Sheet:
        return hanfont::RunSheet(request);
    case Command::Text:
        return hanfont::RunText(request);
    case Command::Bdf:
        return hanfont::RunBdf(request);
    case Command::Otb:
        return hanfont::RunOtb(request);
    case Command::Import:
        return hanfont::RunImport(request);
    case Command::Convert:
        return hanfont::RunConvert(request);
    case Command::Derive:
        return hanfont::RunDerive(request);
    case Command::C:
        return hanfont::RunC(request);
    case Command::Arduino:
        return hanfont::RunArduino(request);
    case Command::Reduce:
        return hanfont::RunReduce(request);
    case Command::Sizes:
        return hanfont::RunSizes(request);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    hanfont::PrepareStandardStreams();
    const hanfont::Request request = hanfont::ParseArguments(argc, argv);
    try {
        Run(request);
    } catch (const hangul::Failure& failure) {
        if (failure.File().empty()) {
            std::fprintf(stderr, "%s: %s\n", hanfont::Program, failure.what());
        } else {
            std::fprintf(stderr, "%s: %s: %s\n", hanfont::Program, failure.what(), failure.File().c_str());
        }
        return EXIT_FAILURE;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", hanfont::Program);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
