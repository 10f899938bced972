// SPDX-License-Identifier: MIT
// hanfont: the front end for Hangul fonts of the 8 x 4 x 4 family: looks at
// them and takes them to other tools.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "hanfont/commands.hpp"
#include "hanfont/load.hpp"
#include "hanfont/output.hpp"
#include "hanfont/platform.hpp"

namespace {

void Run(const hanfont::Request& request)
{
    hanfont::RefuseOutputsOverInputs(hanfont::InputFiles(request), {request.output});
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
    case Command::Reduce:
        return hanfont::RunReduce(request);
    case Command::Sizes:
        return hanfont::RunSizes(request);
    }
}

// Standard output failed after an output was replaced: the output is there
// all the same.
void SayWhatWasWritten()
{
    for (const std::string& path : hanfont::WrittenOutputs()) {
        std::fprintf(stderr, "%s: written all the same: %s\n", hanfont::Program, path.c_str());
    }
}

} // namespace

int main(int argc, char* argv[])
{
    hanfont::PrepareStandardStreams();
    const hanfont::Request request = hanfont::ParseArguments(argc, argv);
    try {
        Run(request);
        if (std::fflush(stdout) != 0) {
            throw hanfont::StandardOutputFailure(
                std::string("cannot write to standard output (") + std::strerror(errno) + ")", "");
        }
    } catch (const hangul::Failure& failure) {
        if (failure.File().empty()) {
            std::fprintf(stderr, "%s: %s\n", hanfont::Program, failure.what());
        } else {
            std::fprintf(stderr, "%s: %s: %s\n", hanfont::Program, failure.what(), failure.File().c_str());
        }
        if (dynamic_cast<const hanfont::StandardOutputFailure*>(&failure) != nullptr) {
            SayWhatWasWritten();
        }
        return EXIT_FAILURE;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", hanfont::Program);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
