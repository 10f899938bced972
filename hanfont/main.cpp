// SPDX-License-Identifier: MIT
// hanfont: the front end for Hangul fonts of the 8 x 4 x 4 family: looks at
// them and takes them to other tools.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "hanfont/commands.hpp"
#include "hanfont/output.hpp"
#include "hanfont/platform.hpp"
#include "hanfont/terminal.hpp"

namespace {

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
        if (request.command == nullptr) {
            hanfont::Print(request.answer);
            return EXIT_SUCCESS;
        }
        // Replacing an input by what was made of it would lose it.
        hanfont::RefuseOutputsOverInputs(request.inputs, {request.output, request.worstPng});
        request.command->run(request);
        if (std::fflush(stdout) != 0) {
            throw hanfont::StandardOutputFailure(
                std::string("cannot write to standard output (") + std::strerror(errno) + ")", "");
        }
    } catch (const hanfont::CommandLineError& wrong) {
        hanfont::RefuseCommandLine(wrong.what(), request.command);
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
