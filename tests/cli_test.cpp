// SPDX-License-Identifier: MIT
// hanfont's command line as a person meets it: the help of each command, the
// one-line errors that point to it, output names that contradict the format,
// and the manual's synopsis, which must say what the help says.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support.hpp"

using namespace testsupport;

namespace {

const std::string ManPage = MAN_PAGE;

// The commands the manual names, in the order the help lists them; a newer
// command may stand among or after them.
const std::vector<std::string> KnownCommands
    = {"sheet", "text", "bdf", "otb", "import", "convert", "derive", "c", "reduce", "sizes"};

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The usage lines that start --help, without "usage: " and the indent.
std::vector<std::string> UsageLines(const std::string& help)
{
    std::vector<std::string> usage;
    for (const std::string& line : Lines(help.substr(0, help.find("\n\n")))) {
        usage.push_back(line.substr(line.find("hanfont")));
    }
    return usage;
}

// The words of a roff macro line; "quoted words" keep their spaces.
std::vector<std::string> MacroWords(const std::string& arguments)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool any = false;
    for (char ch : arguments) {
        if (ch == '"') {
            quoted = !quoted;
            any = true;
        } else if (ch == ' ' && !quoted) {
            if (any) {
                words.push_back(word);
            }
            word.clear();
            any = false;
        } else {
            word += ch;
            any = true;
        }
    }
    if (any) {
        words.push_back(word);
    }
    return words;
}

// The text of roff with font escapes and "\-" as plain characters.
std::string PlainRoff(std::string text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') {
            plain += '-';
            ++i;
        } else if (text[i] == '\\' && i + 2 < text.size() && text[i + 1] == 'f') {
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// The SYNOPSIS of the manual page as man shows it, one line per ".br".
std::vector<std::string> ManSynopsis(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string current;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (StartsWith(line, ".SH")) {
            inside = line == ".SH SYNOPSIS";
            continue;
        }
        if (!inside) {
            continue;
        }
        if (line == ".br") {
            lines.push_back(current);
            current.clear();
            continue;
        }
        const std::size_t space = line.find(' ');
        const std::string macro = line.substr(0, space);
        const std::string arguments = space == std::string::npos ? "" : line.substr(space + 1);
        std::string text;
        if (macro == ".B" || macro == ".I") {
            text = arguments; // one font: the words as they are
        } else {
            for (const std::string& word : MacroWords(arguments)) {
                text += word; // alternating fonts, words run together
            }
        }
        current += (current.empty() ? "" : " ") + PlainRoff(text);
    }
    if (!current.empty()) {
        lines.push_back(current);
    }
    return lines;
}

// The command each usage line of the general help is for, and the last
// line's "help".
std::vector<std::string> CommandsOf(const std::vector<std::string>& usage)
{
    std::vector<std::string> names;
    for (const std::string& line : usage) {
        std::istringstream words(line);
        std::string program;
        std::string name;
        words >> program >> name;
        names.push_back(name);
    }
    return names;
}

TEST(CommandLine, EveryCommandHasItsOwnHelp)
{
    const auto general = RunProgram(Hanfont, {"help"});
    EXPECT_EQ(general.status, 0);
    EXPECT_EQ(general.out, RunProgram(Hanfont, {"--help"}).out);
    const std::vector<std::string> usage = UsageLines(general.out);
    std::vector<std::string> names = CommandsOf(usage);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "help");
    names.pop_back();
    auto known = KnownCommands.begin();
    for (const std::string& name : names) {
        known += known != KnownCommands.end() && *known == name ? 1 : 0;
    }
    EXPECT_EQ(known, KnownCommands.end()) << general.out;

    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        EXPECT_NE(general.out.find("\n  " + name + " "), std::string::npos) << name << " is not in the list";
        const auto asked = RunProgram(Hanfont, {"help", name});
        const auto option = RunProgram(Hanfont, {name, "--help"});
        EXPECT_EQ(asked.status, 0) << name;
        EXPECT_EQ(asked.err, "") << name;
        EXPECT_EQ(option.status, 0) << name;
        EXPECT_EQ(option.out, asked.out) << name;
        // Its usage, the same as in the general help, then its options, then
        // an example of it.
        ASSERT_EQ(UsageLines(asked.out), std::vector<std::string> {usage[i]}) << asked.out;
        const std::size_t options = asked.out.find("\nOptions:\n");
        const std::size_t example = asked.out.find("\nExample:\n  hanfont " + name + " ");
        EXPECT_NE(options, std::string::npos) << asked.out;
        EXPECT_NE(example, std::string::npos) << asked.out;
        EXPECT_LT(options, example) << asked.out;
        // Every option of its usage line is explained.
        const std::string help = asked.out.substr(options);
        std::istringstream words(usage[i]);
        for (std::string word; words >> word;) {
            const std::size_t dash = word.find("--");
            if (dash != std::string::npos) {
                const std::string option = word.substr(dash, word.find(']') - dash);
                EXPECT_NE(help.find(option + " "), std::string::npos) << name << ": " << option;
            }
        }
    }
}

TEST(CommandLine, ManualSynopsisIsTheUsage)
{
    if (!Exists(ManPage)) {
        GTEST_SKIP() << "no manual page at " << ManPage;
    }
    EXPECT_EQ(ManSynopsis(ManPage), UsageLines(RunProgram(Hanfont, {"--help"}).out));
}

TEST(CommandLine, AnErrorIsOneLineAndWhereTheHelpIs)
{
    ScratchDir dir;
    const std::string out = dir.Path("out.fnt");
    struct Case {
        std::vector<std::string> args;
        std::string error;
        std::string command; // whose help the second line names, or "" for the general help
    };
    const std::vector<Case> cases = {
        {{}, "no command given", ""},
        {{"draw", Sample}, "unknown command 'draw'", ""},
        {{"help", "draw"}, "unknown command 'draw'", ""},
        {{"help", "reduce", "sizes"}, "too many arguments", ""},
        {{"reduce", Sample, "12x12"}, "reduce needs -o OUT", "reduce"},
        {{"reduce", Sample, "-o", out}, "no size given", "reduce"},
        {{"reduce", Sample, "12x12", "13x13", "-o", out}, "too many arguments", "reduce"},
        // The command is known wherever it stands among the options.
        {{"--bogus", "sheet", Sample}, "unknown option '--bogus'", "sheet"},
        {{"--size", "99x1", "bdf", Sample}, "invalid size '99x1' (WxH, each from 1 to 16)", "bdf"},
        {{"sheet", Sample, "--report"}, "sheet takes no --report", "sheet"},
        {{"derive", Sample, "-o", out, "--size", "8x8"}, "derive takes no --size", "derive"},
        {{"convert", Sample, "-o", out}, "convert needs --to full|iyagi|reduced", "convert"},
        {{"text", Sample, "-a", "-o", dir.Path("t.png"), "A"}, "--ascii cannot go with -o OUT.png", "text"},
        {{"sizes", Sample, "--scale", "2"}, "--scale needs -o OUT.png", "sizes"},
    };
    std::vector<testsupport::Refusal> refusals;
    for (const Case& c : cases) {
        refusals.push_back({c.args, "hanfont: " + c.error + "\n" + TryHelp(c.command)});
    }
    testsupport::ExpectRefusals(Hanfont, refusals);
    EXPECT_FALSE(Exists(out));
}

TEST(CommandLine, AnOutputNamedForAnotherFormatIsRefused)
{
    ScratchDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string output;
        std::string wanted; // the extension the refusal names, or "" when the name is right
    };
    const std::vector<Case> cases = {
        {{"sheet", Sample}, "sheet.jpg", ".png"},
        {{"text", Sample, "가"}, "text.bdf", ".png"},
        {{"sizes", Sample, "8x8"}, "sizes.fnt", ".png"},
        {{"bdf", Sample}, "font.otb", ".bdf"},
        {{"otb", Sample}, "font.bdf", ".otb"},
        {{"c", Sample}, "hangul.h", ".c"},
        // Upper case is the same extension; a name without one says nothing
        // of its format, and the fonts have no one extension.
        {{"sheet", Sample}, "SHEET.PNG", ""},
        {{"sheet", Sample}, "sheet", ""},
        {{"bdf", Sample}, "dotted.name/font", ""},
        {{"convert", Sample, "--to", "full"}, "font.bin", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        const std::string path = dir.Path(c.output);
        if (c.output.find('/') != std::string::npos) {
            std::filesystem::create_directory(dir.Path("dotted.name"));
        }
        args.insert(args.end(), {"-o", path});
        const auto outcome = RunProgram(Hanfont, args);
        if (c.wanted.empty()) {
            EXPECT_EQ(outcome.status, 0) << c.output << ": " << outcome.err;
            EXPECT_TRUE(Exists(path)) << c.output;
        } else {
            EXPECT_EQ(outcome.status, 1) << c.output;
            EXPECT_EQ(outcome.err,
                "hanfont: " + args[0] + " writes a " + c.wanted + " file, not " + c.output.substr(c.output.rfind('.'))
                    + ": " + path + "\n" + TryHelp(args[0]))
                << c.output;
            EXPECT_FALSE(Exists(path)) << c.output;
        }
    }
}

TEST(CommandLine, ADeviceIsWrittenWhateverItsName)
{
    if (testsupport::OnWindows) {
        GTEST_SKIP() << "Windows has no /dev/null to link to";
    }
    ScratchDir dir;
    const std::string device = dir.Path("nothing.jpg");
    std::filesystem::create_symlink("/dev/null", device);
    const auto png = RunProgram(Hanfont, {"sheet", Sample, "-o", device});
    EXPECT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.err, "");
}

TEST(CommandLine, AFailedWriteToStandardOutputReadsTheSameEverywhere)
{
    if (testsupport::OnWindows) {
        GTEST_SKIP() << "Windows has no /dev/full";
    }
    ScratchDir dir;
    const std::string unifont = "/usr/share/unifont/unifont.hex";
    std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"--version"},
        {"help", "reduce"},
        {"text", Sample, "--ascii", "가"},
        {"sheet", Sample},
        {"reduce", Sample, "8x8", "--method", "decimate", "--report", "-o", dir.Path("8x8.fnt")},
        {"sizes", Sample, "8x8"},
    };
    if (Exists(unifont)) {
        cases.push_back({"derive", unifont, "--report", "-o", dir.Path("derived.fnt")});
    }
    for (const auto& args : cases) {
        // Standard output on a full disk.
        std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" > /dev/full", Hanfont};
        shell.insert(shell.end(), args.begin(), args.end());
        const auto outcome = RunProgram("/bin/sh", shell);
        EXPECT_EQ(outcome.status, 1) << args[0];
        // An output written before standard output failed is there all the same, and the message says so.
        const bool written = args.size() >= 2 && args[args.size() - 2] == "-o";
        EXPECT_EQ(outcome.err,
            "hanfont: cannot write to standard output (No space left on device)\n"
                + (written ? "hanfont: written all the same: " + args.back() + "\n" : std::string()))
            << args[0];
    }
}

} // namespace
