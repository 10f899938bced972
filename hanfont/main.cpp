// SPDX-License-Identifier: MIT
// hanfont: the front end for Hangul fonts of the 8 x 4 x 4 family: looks at
// them and takes them to other tools.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "hanfont/commands.hpp"
#include "hanfont/platform.hpp"
#include "hanfont/terminal.hpp"

namespace {

// Replacing an input by what was made of it would lose it.
void RefuseOutputOverInput(const hanfont::Request& request)
{
    for (const std::string& input : request.inputs) {
        if (!request.output.empty() && hanfont::SameFile(input, request.output)) {
            throw hangul::Failure("output and input are the same file", request.output);
        }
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
        RefuseOutputOverInput(request);
        request.command->run(request);
    } catch (const hanfont::CommandLineError& wrong) {
        hanfont::RefuseCommandLine(wrong.what(), request.command);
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
