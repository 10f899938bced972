// SPDX-License-Identifier: MIT
// Every writer against the ways writing its output can fail: the old bytes
// stay, the exit status is 1 and the message is the writer's own. A new
// writer is one more row of Writers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support.hpp"

using namespace testsupport;

namespace {

constexpr std::size_t FontBytes = 11520;
constexpr std::size_t IyagiBytes = 12928;

Bytes Pattern(std::size_t length, std::uint8_t seed)
{
    Bytes data(length);
    for (std::size_t i = 0; i < length; ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7 + seed);
    }
    return data;
}

Bytes IyagiFont()
{
    const std::string header = "KSR (c) Kheun Sa Ram font header";
    Bytes data = Pattern(IyagiBytes, 3);
    std::copy(header.begin(), header.end(), data.begin());
    return data;
}

enum class Fault { ExistingOutput, OutputIsInput, SymlinkedOutput, DevFull };

struct Writer {
    std::string name;
    std::string program;
    Bytes input; // what the writer reads, a valid input
    std::function<std::vector<std::string>(const std::string& input, const std::string& output)> args;
    // What the writer prints when writing the output fails.
    std::function<std::string(const std::string& input, const std::string& output, Fault fault)> failure;
    bool onStandardError = false; // else on standard output
};

// hanfont's messages for a font or file of the kind what: it refuses to
// write over its input before it starts, and names the reason of a failed
// write (the file size limit gives EFBIG).
Writer Hanfont(const std::string& name, const std::string& what, const std::vector<std::string>& command,
    const std::vector<std::string>& options)
{
    return {"hanfont " + name, testsupport::Hanfont, Pattern(FontBytes, 1),
        [command, options](const std::string& input, const std::string& output) {
            std::vector<std::string> args = command;
            args.push_back(input);
            args.insert(args.end(), options.begin(), options.end());
            args.insert(args.end(), {"-o", output});
            return args;
        },
        [what](const std::string&, const std::string& output, Fault fault) -> std::string {
            switch (fault) {
            case Fault::OutputIsInput:
                return "hanfont: output and input are the same file: " + output + "\n";
            case Fault::DevFull:
                return "hanfont: cannot write " + what + " (No space left on device): " + output + "\n";
            case Fault::ExistingOutput:
            case Fault::SymlinkedOutput:
                break;
            }
            return "hanfont: cannot write " + what + " (File too large): " + output + "\n";
        },
        true};
}

const std::vector<Writer> Writers = {
    {"pixpare", testsupport::Pixpare, Pattern(FontBytes, 1),
        [](const std::string& input, const std::string& output) {
            return std::vector<std::string> {input, output, "10", "12"};
        },
        [](const std::string&, const std::string& output, Fault) {
            return "WORKING......\nERROR: [" + output + "] write fail \n";
        }},
    {"glyrelay", testsupport::Glyrelay, IyagiFont(),
        [](const std::string& input, const std::string& output) {
            return std::vector<std::string> {input, output};
        },
        [](const std::string& input, const std::string& output, Fault) {
            return "\nWorking: [" + input + "] font file load.....\n\nError : [" + output + "] file write fail \n";
        }},
    Hanfont("sheet", "PNG", {"sheet"}, {}),
    Hanfont("bdf", "BDF font", {"bdf"}, {}),
    Hanfont("otb", "OpenType font", {"otb"}, {}),
    Hanfont("convert", "font", {"convert"}, {"--to", "iyagi"}),
    Hanfont("reduce", "reduced font", {"reduce"}, {"10x12", "--method", "decimate"}),
};

// The file size limit makes every write past 2,048 bytes fail (EFBIG, with
// SIGXFSZ ignored), as a full disk would; every writer's output is larger.
testsupport::Outcome RunWithSmallFileLimit(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<std::string> shell = {"-c", "ulimit -f 4 && trap '' XFSZ && exec \"$0\" \"$@\"", program};
    shell.insert(shell.end(), args.begin(), args.end());
    return RunProgram("/bin/sh", shell);
}

struct FaultCase {
    std::string label;
    Fault fault;
};

const std::vector<FaultCase> Faults = {
    {"failing write over an existing output", Fault::ExistingOutput},
    {"failing write with the output naming the input", Fault::OutputIsInput},
    {"failing write through a symlinked output", Fault::SymlinkedOutput},
    {"/dev/full", Fault::DevFull},
};

TEST(OutputFaults, OldBytesStayAndTheFailureIsReported)
{
    if (testsupport::OnWindows) {
        GTEST_SKIP() << "needs /bin/sh with ulimit -f, symlinks and /dev/full, which Windows does not have";
    }
    const Bytes previous = Pattern(5000, 9);
    for (const Writer& writer : Writers) {
        for (const FaultCase& c : Faults) {
            const std::string label = writer.name + ": " + c.label;
            ScratchDir dir;
            const std::string input = dir.Path("input");
            const std::string target = dir.Path("old-output");
            WriteFile(input, writer.input);
            WriteFile(target, previous);
            ASSERT_EQ(chmod(target.c_str(), 0640), 0);

            std::string output = target;
            switch (c.fault) {
            case Fault::ExistingOutput:
                break;
            case Fault::OutputIsInput:
                output = input;
                break;
            case Fault::SymlinkedOutput:
                output = dir.Path("link");
                std::filesystem::create_symlink("old-output", output);
                break;
            case Fault::DevFull:
                output = "/dev/full";
                break;
            }
            const auto args = writer.args(input, output);
            const auto outcome = c.fault == Fault::DevFull ? RunProgram(writer.program, args)
                                                           : RunWithSmallFileLimit(writer.program, args);
            EXPECT_EQ(outcome.status, 1) << label;
            const std::string expected = writer.failure(input, output, c.fault);
            EXPECT_EQ(writer.onStandardError ? outcome.err : outcome.out, expected) << label;
            EXPECT_EQ(writer.onStandardError ? outcome.out : outcome.err, "") << label;

            EXPECT_EQ(ReadFile(input), writer.input) << label;
            EXPECT_EQ(ReadFile(target), previous) << label;
            struct stat st { };
            ASSERT_EQ(stat(target.c_str(), &st), 0) << label;
            EXPECT_EQ(st.st_mode & 07777, 0640U) << label;
            std::size_t entries = 0;
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) {
                EXPECT_TRUE(entry.path().filename() == "input" || entry.path().filename() == "old-output"
                    || (c.fault == Fault::SymlinkedOutput && entry.path().filename() == "link" && entry.is_symlink()))
                    << label << ": left " << entry.path();
                ++entries;
            }
            EXPECT_EQ(entries, c.fault == Fault::SymlinkedOutput ? 3U : 2U) << label;
        }
    }
}

} // namespace
