// SPDX-License-Identifier: MIT
// What the programs read and where they write, under attack: no output may
// be a file the run reads; extreme numbers from files and options are
// refused; standard output, pipes and ">>" are written as they are; a
// signal during a slow write leaves no partial file; names are held whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support.hpp"

using testsupport::Bytes;
using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::ScratchDir;
using testsupport::WriteFile;

namespace {

const std::string Hanfont = HANFONT_PATH;
const std::string Glyrelay = GLYRELAY_PATH;
const std::string Pixpare = PIXPARE_PATH;
const std::string Python = "/usr/bin/python3";
const Bytes Old = {'o', 'l', 'd', '\n'};

#ifndef _WIN32
bool Contains(const std::string& text, const Bytes& part)
{
    return text.find(std::string(part.begin(), part.end())) != std::string::npos;
}
#endif

// The sample font made full-size by glyrelay, a Latin font, and the same
// font as BDF and as a PNG sheet: the inputs of every command.
class Inputs {
public:
    explicit Inputs(const ScratchDir& dir)
        : font(dir.Path("font.fnt"))
        , latin(dir.Path("latin.hex"))
        , bdf(dir.Path("font.bdf"))
        , png(dir.Path("sheet.png"))
    {
        EXPECT_EQ(RunProgram(Glyrelay, {SAMPLE_FONT, font}).status, 0);
        WriteFile(latin, ReadFile(SAMPLE_ASCII));
        EXPECT_EQ(RunProgram(Hanfont, {"bdf", font, "-o", bdf}).status, 0);
        EXPECT_EQ(RunProgram(Hanfont, {"sheet", font, "--scale", "1", "-o", png}).status, 0);
    }
    std::string font;
    std::string latin;
    std::string bdf;
    std::string png;
};

#ifndef _WIN32
std::string Quoted(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) {
        line += (line.empty() ? "'" : " '") + word + "'";
    }
    return line;
}
#endif

} // namespace

#ifdef _WIN32
TEST(Guard, NoOutputIsAFileTheRunReads)
{
    GTEST_SKIP() << "needs hard links and symlinks, which Windows gives only to privileged users";
}

TEST(Guard, StandardOutputAppendedToAnInputIsRefused)
{
    GTEST_SKIP() << "needs /bin/sh with '>>', which Windows does not have";
}
#else
// Each case names the output by a hard link, a symlink or the input's own
// name (a hard link and a symlink are the same file by device and inode),
// and gives the input it is and what the message names.
TEST(Guard, NoOutputIsAFileTheRunReads)
{
    enum class Name { Same, HardLink, Symlink };
    struct Case {
        std::string what;
        std::vector<std::string> args; // FONT LATIN BDF PNG WEIGHTS OUT stand for the files
        std::string input; // FONT, LATIN, BDF, PNG or WEIGHTS: the one the output is
        Name name;
        std::string shownOutput = "OUT"; // what the message names: OUT or HEADER
    };
    const std::vector<Case> cases = {
        {"sheet over FONT", {"sheet", "FONT", "-o", "OUT.png"}, "FONT", Name::HardLink},
        {"sheet over --latin", {"sheet", "FONT", "--latin", "LATIN", "-o", "OUT.png"}, "LATIN", Name::Symlink},
        {"text over --latin", {"text", "FONT", "--latin", "LATIN", "-o", "OUT.png", "ab"}, "LATIN", Name::Symlink},
        {"bdf over --latin", {"bdf", "FONT", "--latin", "LATIN", "-o", "OUT.bdf"}, "LATIN", Name::HardLink},
        {"otb over --latin", {"otb", "FONT", "--latin", "LATIN", "-o", "OUT.otb"}, "LATIN", Name::HardLink},
        {"otb over FONT", {"otb", "FONT", "-o", "OUT.otb"}, "FONT", Name::Symlink},
        {"c's header over FONT", {"c", "FONT", "-o", "OUT"}, "FONT", Name::HardLink, "HEADER"},
        {"c's header over --latin", {"c", "FONT", "--latin", "LATIN", "-o", "OUT"}, "LATIN", Name::Symlink,
            "HEADER"},
        {"convert over FONT", {"convert", "FONT", "--to", "iyagi", "-o", "OUT"}, "FONT", Name::Symlink},
        {"convert over FONT by its name", {"convert", "FONT", "--to", "iyagi", "-o", "OUT"}, "FONT", Name::Same},
        {"reduce over FONT", {"reduce", "FONT", "10x12", "-o", "OUT"}, "FONT", Name::HardLink},
        {"sizes over FONT", {"sizes", "FONT", "10x12", "-o", "OUT.png"}, "FONT", Name::HardLink},
        {"derive over its BDF", {"derive", "BDF", "-o", "OUT"}, "BDF", Name::HardLink},
        {"import over its sheet", {"import", "PNG", "-o", "OUT"}, "PNG", Name::Symlink},
        {"import over its sheet by its name", {"import", "PNG", "-o", "OUT"}, "PNG", Name::Same},
        {"derive over its --weights", {"derive", "BDF", "--weights", "WEIGHTS", "-o", "OUT"}, "WEIGHTS",
            Name::HardLink},
        {"derive's --worst-png over its BDF", {"derive", "BDF", "-o", "/dev/null", "--worst-png", "OUT.png"}, "BDF",
            Name::Symlink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const Inputs inputs(dir);
        const std::string weights = dir.Path("weights.txt");
        const std::string weightsText = "가 2\n";
        WriteFile(weights, Bytes(weightsText.begin(), weightsText.end()));
        const std::map<std::string, std::string> files = {{"FONT", inputs.font}, {"LATIN", inputs.latin},
            {"BDF", inputs.bdf}, {"PNG", inputs.png}, {"WEIGHTS", weights}};
        const std::string& input = files.at(c.input);
        const bool header = c.shownOutput == "HEADER";
        const auto outAt = std::find_if(
            c.args.begin(), c.args.end(), [](const std::string& arg) { return arg.rfind("OUT", 0) == 0; });
        const std::string output = header ? dir.Path("han.c") : dir.Path("out" + outAt->substr(3));
        const std::string made = header ? dir.Path("han.h") : output; // the name that is the input
        switch (c.name) {
        case Name::Same:
            break;
        case Name::HardLink:
            std::filesystem::create_hard_link(input, made);
            break;
        case Name::Symlink:
            std::filesystem::create_symlink(input, made);
            break;
        }
        std::vector<std::string> args;
        for (const std::string& arg : c.args) {
            args.push_back(arg == *outAt ? (c.name == Name::Same ? input : output)
                                         : files.count(arg) != 0 ? files.at(arg) : arg);
        }
        const std::string named = header ? made : c.name == Name::Same ? input : output;
        const Bytes before = ReadFile(input);
        const auto run = RunProgram(Hanfont, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "hanfont: output and input are the same file: " + named + "\n");
        EXPECT_EQ(ReadFile(input), before);
        if (header) {
            EXPECT_FALSE(Exists(output)) << "nothing is written before the refusal";
        }
    }
}

// "-o -" and /dev/stdout with standard output appended to an input.
TEST(Guard, StandardOutputAppendedToAnInputIsRefused)
{
    ScratchDir dir;
    const Inputs inputs(dir);
    for (const std::string output : {"-", "/dev/stdout"}) {
        for (const std::string& input : {inputs.font, inputs.latin}) {
            SCOPED_TRACE(output + " >> " + input);
            const Bytes before = ReadFile(input);
            const auto run = RunProgram("/bin/sh",
                {"-c", Quoted({Hanfont, "bdf", inputs.font, "--latin", inputs.latin, "-o", output}) + " >> " + input});
            EXPECT_EQ(run.status, 1);
            const std::string named = output == "-" ? "standard output" : output;
            EXPECT_EQ(run.err, "hanfont: output and input are the same file: " + named + "\n");
            EXPECT_EQ(ReadFile(input), before);
        }
    }
}
#endif

// Numbers at and past the limits of the types they are read into, in the
// files and on the command line: a refusal on standard error, status 1, no
// output, and nothing undefined (the sanitizer build runs this too).
TEST(Guard, ExtremeNumbersAreRefused)
{
    // A one-glyph Latin BDF; each case changes one of its numbers.
    const auto latin = [](const std::string& bbx, const std::string& ascent, const std::string& descent,
                           const std::string& dwidth) {
        const std::string text = "STARTFONT 2.1\nFONT x\nSIZE 16 72 72\nFONTBOUNDINGBOX 8 16 0 -2\n"
                                 "STARTPROPERTIES 2\nFONT_ASCENT "
            + ascent + "\nFONT_DESCENT " + descent + "\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\n"
            + "SWIDTH 500 0\nDWIDTH " + dwidth + " 0\nBBX " + bbx + "\nBITMAP\n80\nENDCHAR\nENDFONT\n";
        return Bytes(text.begin(), text.end());
    };
    struct Case {
        std::string what;
        Bytes latin;
    };
    const std::vector<Case> files = {
        {"BBX y offset 2^31-1", latin("1 1 0 2147483647", "14", "2", "8")},
        {"BBX y offset -2^31", latin("1 1 0 -2147483648", "14", "2", "8")},
        {"BBX x offset 2^31-1", latin("1 1 2147483647 0", "14", "2", "8")},
        {"BBX height 2^31-1", latin("1 2147483647 0 0", "14", "2", "8")},
        {"ascent 2^31-1, descent 1-2^31", latin("1 1 0 0", "2147483647", "-2147483647", "8")},
        {"descent 2^31-1, ascent -2^31", latin("1 1 0 0", "-2147483648", "2147483647", "8")},
        {"DWIDTH 2^31-1", latin("1 1 0 0", "14", "2", "2147483647")},
        {"BBX width 2^32", latin("4294967296 1 0 0", "14", "2", "8")},
    };
    ScratchDir dir;
    const Inputs inputs(dir);
    const std::string file = dir.Path("latin.bdf");
    for (const Case& c : files) {
        SCOPED_TRACE(c.what);
        WriteFile(file, c.latin);
        for (const std::string command : {"text", "bdf"}) {
            const std::string out = dir.Path(command == "text" ? "out.png" : "out.bdf");
            std::vector<std::string> args = {command, inputs.font, "--latin", file, "-o", out};
            if (command == "text") {
                args.push_back("A");
            }
            const auto run = RunProgram(Hanfont, args);
            EXPECT_EQ(run.status, 1) << command;
            EXPECT_EQ(run.err.rfind("hanfont: ", 0), 0U) << run.err;
            EXPECT_NE(run.err.find(": " + file + "\n"), std::string::npos) << "names the Latin font: " << run.err;
            EXPECT_FALSE(Exists(out));
        }
    }
    const std::string out = dir.Path("out.png");
    struct Line {
        std::vector<std::string> args;
        std::string start; // how the message starts
    };
    const std::vector<Line> lines = {
        {{"sheet", inputs.font, "--scale", "2147483648", "-o", out}, "hanfont: invalid scale '2147483648'"},
        {{"sheet", inputs.font, "--scale", "99999999999999999999", "-o", out}, "hanfont: invalid scale"},
        {{"sheet", inputs.font, "--scale", "65", "-o", out}, "hanfont: invalid scale '65'"},
        {{"sheet", inputs.font, "--size", "4294967312x16", "-o", out}, "hanfont: invalid size '4294967312x16'"},
        {{"sheet", inputs.font, "--size", "16x-1", "-o", out}, "hanfont: invalid size '16x-1'"},
        {{"reduce", inputs.font, "18446744073709551632x12", "-o", out}, "hanfont: invalid size"},
        // Within the 32,767 characters of a Windows command line.
        {{"otb", inputs.font, "--copyright", std::string(20000, 'C'), "-o", dir.Path("out.otb")},
            "hanfont: copyright text of 20000 bytes is too long"},
        {{"bdf", inputs.font, "--copyright", std::string(501, '"'), "-o", dir.Path("out.bdf")},
            "hanfont: copyright text of 1002 bytes is too long"},
        {{"otb", inputs.font, "--family", std::string(56, 'F'), "-o", dir.Path("out.otb")},
            "hanfont: family of 56 characters is too long"},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.args[1] + " " + line.args[2]);
        const auto run = RunProgram(Hanfont, line.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind(line.start, 0), 0U) << run.err;
        EXPECT_FALSE(Exists(line.args.back()));
    }
    // pixpare refuses sizes above 16 however large they are written.
    for (const std::string width : {"17", "65536", "2147483648", "+99999999999999999999"}) {
        const auto run = RunProgram(Pixpare, {inputs.font, out, width, "12"});
        EXPECT_EQ(run.status, 1) << width;
        EXPECT_EQ(run.out, testsupport::ConsoleText("ERROR: over value \n")) << width;
        EXPECT_FALSE(Exists(out));
    }
}

#ifdef _WIN32
TEST(Guard, NamesAtTheirLimitsAreHeldWhole)
{
    GTEST_SKIP() << "bdftopcf and fontTools are Linux programs here, which a Windows program cannot run";
}
#else
// The longest family and copyright the manual page allows: bdftopcf reads
// the BDF, and the OpenType name table holds both whole.
TEST(Guard, NamesAtTheirLimitsAreHeldWhole)
{
    ScratchDir dir;
    const Inputs inputs(dir);
    const std::string family(55, 'F');
    std::string copyright = "\"";
    while (copyright.size() < 996) {
        copyright += "한"; // three bytes of UTF-8
    }
    copyright += "\""; // 998 bytes, each quote counting twice: 1000
    const std::string bdf = dir.Path("long.bdf");
    const std::string otb = dir.Path("long.otb");
    ASSERT_EQ(RunProgram(Hanfont, {"bdf", inputs.font, "--family", family, "--copyright", copyright, "-o", bdf}).status,
        0);
    ASSERT_EQ(RunProgram(Hanfont, {"otb", inputs.font, "--family", family, "--copyright", copyright, "-o", otb}).status,
        0);
    if (RunProgram("/usr/bin/bdftopcf", {"-o", dir.Path("long.pcf"), bdf}).status == 127) {
        std::printf("bdftopcf is not installed; the BDF is not checked\n");
    } else {
        EXPECT_EQ(RunProgram("/usr/bin/bdftopcf", {"-o", dir.Path("long.pcf"), bdf}).status, 0);
    }
    if (RunProgram(Python, {"-c", "import fontTools"}).status != 0) {
        GTEST_SKIP() << "needs python3-fonttools to read the OpenType name table";
    }
    const auto names = RunProgram(Python,
        {"-c",
            "import sys\nfrom fontTools.ttLib import TTFont\nn = TTFont(sys.argv[1])['name']\n"
            "sys.stdout.buffer.write((n.getDebugName(0) + '\\n' + n.getDebugName(1) + '\\n').encode())",
            otb});
    EXPECT_EQ(names.status, 0) << names.err;
    EXPECT_EQ(names.out, copyright + "\n" + family + "\n");
}
#endif

// "-o -" writes each one-file command's output on standard output, byte for
// byte what -o FILE writes; the commands with more than one thing for
// standard output refuse it.
TEST(Guard, DashIsStandardOutput)
{
    ScratchDir dir;
    const Inputs inputs(dir);
    const std::vector<std::vector<std::string>> commands = {
        {"sheet", inputs.font},
        {"text", inputs.font, "--latin", inputs.latin, "--", "한글 ok"},
        {"bdf", inputs.font},
        {"otb", inputs.font, "--latin", inputs.latin},
        {"import", inputs.png},
        {"convert", inputs.font, "--to", "iyagi"},
        {"derive", inputs.bdf},
        {"reduce", inputs.font, "10x12", "--method", "decimate"},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0]);
        const std::map<std::string, std::string> extensions = {{"sheet", ".png"}, {"text", ".png"}, {"bdf", ".bdf"},
            {"otb", ".otb"}};
        const std::string file
            = dir.Path(command[0] + (extensions.count(command[0]) != 0 ? extensions.at(command[0]) : ".font"));
        std::vector<std::string> toFile = command;
        std::vector<std::string> toDash = command;
        // Before "-- TEXT" when there is one.
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(command.size()) - (command[0] == "text" ? 2 : 0);
        toFile.insert(toFile.begin() + at, {"-o", file});
        toDash.insert(toDash.begin() + at, {"-o", "-"});
        ASSERT_EQ(RunProgram(Hanfont, toFile).status, 0);
        const auto run = RunProgram(Hanfont, toDash);
        EXPECT_EQ(run.status, 0) << run.err;
        const Bytes written = ReadFile(file);
        EXPECT_EQ(Bytes(run.out.begin(), run.out.end()), written);
        EXPECT_FALSE(Exists(dir.Path("-")));
    }
    const std::vector<std::vector<std::string>> refused = {
        {"c", inputs.font, "-o", "-"},
        {"sizes", inputs.font, "-o", "-"},
        {"reduce", inputs.font, "10x12", "--report", "-o", "-"},
        {"derive", inputs.bdf, "--report", "-o", "-"},
        {"derive", inputs.bdf, "--worst", "3", "-o", "-"},
        {"derive", inputs.bdf, "--worst-png", "-", "-o", "-"},
    };
    for (const std::vector<std::string>& args : refused) {
        const auto run = RunProgram(Hanfont, args);
        EXPECT_EQ(run.status, 1) << args[0];
        EXPECT_NE(run.err.find("-o -"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

#ifdef _WIN32
TEST(Guard, StandardOutputPipesAndAppends)
{
    GTEST_SKIP() << "needs /bin/sh, pipes and /dev/stdout, which Windows does not have";
}

TEST(Guard, AFailureOnStandardOutputSaysTheOutputWasWritten)
{
    GTEST_SKIP() << "needs /bin/sh and /dev/full, which Windows does not have";
}

TEST(Guard, ASignalDuringASlowWriteLeavesNoPartialFile)
{
    GTEST_SKIP() << "needs fork, a FIFO and POSIX signals, which Windows does not have";
}
#else
// Each program writes to a pipe and to ">>" as it writes a file, and never
// renames over the file the shell opened.
TEST(Guard, StandardOutputPipesAndAppends)
{
    ScratchDir dir;
    const Inputs inputs(dir);
    const std::string file = dir.Path("file");
    struct Case {
        std::string what;
        std::string program;
        std::function<std::vector<std::string>(const std::string& output)> args;
    };
    const std::vector<Case> cases = {
        {"hanfont -o -", Hanfont, [&](const std::string& o) {
             return std::vector<std::string> {"convert", inputs.font, "--to", "iyagi", "-o", o == file ? o : "-"};
         }},
        {"hanfont -o /dev/stdout", Hanfont,
            [&](const std::string& o) {
                return std::vector<std::string> {"otb", inputs.font, "-o", o};
            }},
        {"glyrelay", Glyrelay,
            [&](const std::string& o) {
                return std::vector<std::string> {SAMPLE_FONT, o};
            }},
        {"pixpare", Pixpare, [&](const std::string& o) {
             return std::vector<std::string> {inputs.font, o, "10", "12"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        ASSERT_EQ(RunProgram(c.program, c.args(file)).status, 0);
        const Bytes written = ReadFile(file);

        const auto piped = RunProgram(c.program, c.args("/dev/stdout"));
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_TRUE(Contains(piped.out, written)) << "the pipe holds what the file holds";

        const std::string log = dir.Path("log.txt");
        WriteFile(log, Old);
        struct stat before { };
        ASSERT_EQ(stat(log.c_str(), &before), 0);
        const auto appended
            = RunProgram("/bin/sh", {"-c", Quoted(std::vector<std::string> {c.program}) + " "
                                                + Quoted(c.args("/dev/stdout")) + " >> " + log});
        EXPECT_EQ(appended.status, 0) << appended.err;
        const Bytes logged = ReadFile(log);
        ASSERT_GE(logged.size(), Old.size() + written.size());
        EXPECT_EQ(Bytes(logged.begin(), logged.begin() + 4), Old) << "appended to, not replaced";
        EXPECT_TRUE(Contains(std::string(logged.begin(), logged.end()), written));
        struct stat after { };
        ASSERT_EQ(stat(log.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "renamed over";
    }
}

// Standard output failing after the output is in place: the message says
// the output was written all the same.
TEST(Guard, AFailureOnStandardOutputSaysTheOutputWasWritten)
{
    ScratchDir dir;
    const Inputs inputs(dir);
    const std::string out = dir.Path("out.fnt");
    const auto run = RunProgram("/bin/sh",
        {"-c", Quoted({Hanfont, "reduce", inputs.font, "10x12", "--method", "decimate", "--report", "-o", out})
                + " > /dev/full"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
        "hanfont: cannot write to standard output (No space left on device)\nhanfont: written all the same: " + out
            + "\n");
    EXPECT_EQ(ReadFile(out).size(), 360U * 12 * 2);
}

// glyrelay creates its temporary file, then blocks opening a FIFO as SOURCE:
// a slow write. Each ending signal removes the temporary file, leaves DEST
// as it was and ends glyrelay as the signal does.
TEST(Guard, ASignalDuringASlowWriteLeavesNoPartialFile)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        ScratchDir dir;
        const std::string fifo = dir.Path("source");
        const std::string dest = dir.Path("dest.fnt");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        WriteFile(dest, Old);
        const pid_t pid = fork();
        if (pid == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            execl(Glyrelay.c_str(), Glyrelay.c_str(), fifo.c_str(), dest.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Waits for the temporary file beside DEST.
        const auto entries = [&] {
            std::size_t count = 0;
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) {
                ++count;
            }
            return count;
        };
        for (int tries = 0; tries < 1000 && entries() < 3; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(entries(), 3U) << "the temporary file appeared";
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        EXPECT_EQ(entries(), 2U) << "the temporary file is gone";
        EXPECT_EQ(ReadFile(dest), Old);
    }
}
#endif

// An empty name is no file: refused like -o '', not read as "no --latin".
TEST(Guard, EmptyInputNamesAreRefused)
{
    ScratchDir dir;
    const std::string out = dir.Path("out.png");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"sheet", "", "-o", out}, "hanfont: empty font file name\n"},
        {{"import", "", "-o", out}, "hanfont: empty sheet file name\n"},
        {{"sheet", SAMPLE_FONT, "--latin", "", "-o", out}, "hanfont: empty Latin font file name (--latin '')\n"},
    };
    for (const auto& [args, message] : cases) {
        const auto run = RunProgram(Hanfont, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.substr(0, message.size()), message);
        EXPECT_FALSE(Exists(out));
    }
}
