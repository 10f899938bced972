// SPDX-License-Identifier: MIT
#include "hanfont/options.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <getopt.h>

#include "hanfont/commands.hpp"
#include "hanfont/output.hpp"
#include "hanfont/platform.hpp"
#include "hanfont/terminal.hpp"
#include "hanfont/version.hpp"
#include "hangul/fontfile.hpp"
#include "hangul/layout.hpp"
#include "hangul/utf8.hpp"

namespace hanfont {

namespace {

struct FormatName {
    const char* name;
    FontFormat format;
};

constexpr FormatName Formats[] = {
    {"full", FontFormat::Full},
    {"iyagi", FontFormat::Iyagi},
    {"reduced", FontFormat::Reduced},
};

hangul::Method ParseMethod(const std::string& text)
{
    if (text == "merge") {
        return hangul::Method::Merge;
    }
    if (text == "decimate") {
        return hangul::Method::Decimate;
    }
    if (text == "auto") {
        return hangul::Method::Auto;
    }
    throw CommandLineError("invalid method '" + text + "' (auto, merge or decimate)");
}

// A whole number from 1 to largest, the value of the option named what.
int ParseCount(const std::string& text, const char* what, int largest)
{
    const auto count = hangul::ParseNumber(text, 1, largest);
    if (!count) {
        throw CommandLineError(std::string("invalid ") + what + " '" + text + "' (a whole number from 1 to "
            + std::to_string(largest) + ")");
    }
    return *count;
}

FontFormat ParseFormat(const std::string& text)
{
    for (const FormatName& format : Formats) {
        if (text == format.name) {
            return format.format;
        }
    }
    throw CommandLineError("unknown format '" + text + "' (full, iyagi or reduced)");
}

// The longest --family: an OpenType PostScript name holds 63 characters,
// and the exported one is the family and "-Regular".
constexpr std::size_t LongestFamily = 55;
// The longest --copyright in bytes as a BDF line holds it: bdftopcf reads
// lines of at most 1,023 bytes, and "COPYRIGHT" and the quotes go first.
// An OpenType name record (16-bit lengths) holds it many times over.
constexpr std::size_t LongestCopyright = 1000;

// A family name goes into quoted BDF properties and the XLFD name: printable
// ASCII without '"' and '-'.
std::string FamilyText(const std::string& text)
{
    const bool fits = !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
        return ch >= ' ' && ch <= '~' && ch != '"' && ch != '-';
    });
    if (!fits) {
        throw CommandLineError("invalid family '" + text + "' (printable ASCII without '\"' and '-')");
    }
    if (text.size() > LongestFamily) {
        throw CommandLineError("family of " + std::to_string(text.size()) + " characters is too long (at most "
            + std::to_string(LongestFamily) + ", as an OpenType PostScript name holds)");
    }
    return text;
}

// One line of UTF-8 text, as a BDF property and an OpenType name hold it.
std::string CopyrightText(const std::string& text)
{
    const bool oneLine = std::none_of(text.begin(), text.end(), [](char ch) { return ch >= 0 && ch < ' '; });
    bool valid = false;
    try {
        valid = oneLine && !text.empty() && !hangul::DecodeUtf8(text).empty();
    } catch (const hangul::Failure&) {
    }
    if (!valid) {
        throw CommandLineError("invalid copyright text (one line of UTF-8)");
    }
    // As the BDF property holds it: each '"' doubled.
    const std::size_t written = text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
    if (written > LongestCopyright) {
        throw CommandLineError("copyright text of " + std::to_string(written) + " bytes is too long (at most "
            + std::to_string(LongestCopyright) + " bytes of UTF-8, each '\"' counting twice)");
    }
    return text;
}

std::string InputName(const std::string& text, const std::string& what)
{
    if (text.empty()) {
        throw CommandLineError("empty " + what);
    }
    return text;
}

std::string OutputName(const std::string& text)
{
    if (text.empty()) {
        throw CommandLineError("empty output file name (-o '')");
    }
    return text;
}

// Faces FreeType can number in one file.
constexpr int MostFaces = 0xFFFF;

int ParseWhole(const std::string& text, const std::string& what, int lowest, int highest)
{
    const auto number = hangul::ParseNumber(text, lowest, highest);
    if (!number) {
        throw CommandLineError("invalid " + what + " '" + text + "' (a whole number from " + std::to_string(lowest)
            + " to " + std::to_string(highest) + ")");
    }
    return *number;
}

const std::vector<OptionSpec> OptionTable = {
    {Option::Size, "size", 's', "WxH", "cell size of a reduced font, each from 1 to 16 (default 16x16)",
        [](Request& r, const std::string& v) { r.size = ParseSize(v); }},
    {Option::Latin, "latin", 'l', "LATIN", "take U+0020-U+007E from this font (.hex, BDF, or any FreeType reads)",
        [](Request& r, const std::string& v) { r.latin = InputName(v, "Latin font file name (--latin '')"); }, true},
    {Option::Family, "family", 0, "NAME", "the exported font's family (default from FONT's file name)",
        [](Request& r, const std::string& v) { r.family = FamilyText(v); }},
    {Option::Copyright, "copyright", 0, "TEXT", "the exported font's copyright and licence notice",
        [](Request& r, const std::string& v) { r.copyright = CopyrightText(v); }},
    {Option::Scale, "scale", 0, "N", "every pixel as an N x N square (default 4 in a PNG, 1 in the terminal)",
        [](Request& r, const std::string& v) { r.scale = ParseCount(v, "scale", MaxScale); }},
    {Option::Ascii, "ascii", 'a', nullptr, "text as '#' and '.', one line a pixel row",
        [](Request& r, const std::string&) { r.ascii = true; }},
    {Option::Width, "width", 0, "N",
        "wrap at N columns (default: the terminal's width; no wrapping when redirected)",
        [](Request& r, const std::string& v) { r.width = ParseCount(v, "width", LargestColumns); }},
    {Option::To, "to", 0, "full|iyagi|reduced", "what import, convert and derive write",
        [](Request& r, const std::string& v) { r.to = ParseFormat(v); }},
    {Option::Report, "report", 0, nullptr, "print how well the job went",
        [](Request& r, const std::string&) { r.report = true; }},
    {Option::Method, "method", 0, "auto|merge|decimate", "how reduce drops pixels",
        [](Request& r, const std::string& v) { r.method = ParseMethod(v); }},
    {Option::Text, "text", 0, "TEXT", "the text sizes draws (default a Hangul pangram)",
        [](Request& r, const std::string& v) { r.shown = v; }},
    {Option::Name, "name", 0, "NAME", "the C identifier the exported names start with",
        [](Request& r, const std::string& v) { r.name = v; }},
    {Option::Force, "force", 0, nullptr, "write into a folder that is not empty",
        [](Request& r, const std::string&) { r.force = true; }},
    {Option::Face, "face", 0, "N", "the face of a font collection (.ttc), counted from 0",
        [](Request& r, const std::string& v) { r.face = ParseWhole(v, "face", 0, MostFaces); }},
    {Option::PixelSize, "pixel-size", 0, "N",
        "a scalable font's em in pixels (default the cell height),\nor the height of a bitmap font's strike",
        [](Request& r, const std::string& v) { r.pixelSize = ParseWhole(v, "pixel size", 1, hangul::MaxPixelSize); }},
    {Option::Weights, "weights", 0, "FILE", "how much each syllable counts: lines 'SYLLABLE WEIGHT'",
        [](Request& r, const std::string& v) { r.weights = v; }, true},
    {Option::Worst, "worst", 0, "N", "list the N syllables composed worst, by wrong pixels times weight",
        [](Request& r, const std::string& v) { r.worst = ParseWhole(v, "count", 1, hangul::SyllableCount); }},
    {Option::WorstPng, "worst-png", 0, "OUT.png", "draw the worst syllables, each source above composed",
        [](Request& r, const std::string& v) { r.worstPng = OutputName(v); }},
    {Option::Output, "output", 'o', "FILE", "the file to write (- for standard output); without it sheet and text draw in the terminal",
        [](Request& r, const std::string& v) { r.output = OutputName(v); }, false, true},
};

// getopt's codes for the options without a letter, and for --help and --version.
constexpr int FirstCode = 1000;
constexpr int HelpCode = 'h';
constexpr int VersionCode = 'V';

int CodeOf(const OptionSpec& spec)
{
    return spec.letter != 0 ? spec.letter : FirstCode + static_cast<int>(spec.option);
}

// An option as the user typed it, without a long option's "=value".
std::string OptionTyped(const std::string& word)
{
    return word.compare(0, 2, "--") == 0 ? word.substr(0, word.find('=')) : word;
}

bool IsLongOption(const std::string& word) { return word.size() > 2 && word.compare(0, 2, "--") == 0; }

// The long option word names, abbreviated or not: null when none, or when
// the abbreviation fits several (then ambiguous is set).
const option* LongOptionOf(const std::string& word, const option* options, bool& ambiguous)
{
    const std::string name = OptionTyped(word).substr(2);
    const option* found = nullptr;
    ambiguous = false;
    for (const option* o = options; o->name != nullptr; ++o) {
        if (name == o->name) {
            ambiguous = false;
            return o;
        }
        if (std::string(o->name).compare(0, name.size(), name) == 0) {
            ambiguous = found != nullptr;
            found = o;
        }
    }
    return ambiguous ? nullptr : found;
}

// Why getopt refused word: a long option is looked up again to say which of
// its faults it has; anything else is unknown, named as typed, then hint.
std::string OptionError(const std::string& word, const option* options, const std::string& hint)
{
    const std::string unknown = "unknown option '" + word + "'" + hint;
    if (!IsLongOption(word)) {
        return unknown;
    }
    bool ambiguous = false;
    const option* named = LongOptionOf(word, options, ambiguous);
    if (ambiguous) {
        return "ambiguous option '" + OptionTyped(word) + "'";
    }
    if (named != nullptr && named->has_arg == no_argument && word.find('=') != std::string::npos) {
        return "option '" + OptionTyped(word) + "' takes no argument";
    }
    return unknown;
}

// getopt's missing argument; some getopts say the same of "--ascii=x".
std::string ArgumentError(const std::string& word, const option* options)
{
    bool ambiguous = false;
    const option* named = IsLongOption(word) ? LongOptionOf(word, options, ambiguous) : nullptr;
    if (named != nullptr && named->has_arg == no_argument) {
        return "option '" + OptionTyped(word) + "' takes no argument";
    }
    return "option '" + OptionTyped(word) + "' needs an argument";
}

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return text;
}

// The extension of a file name ("" for none), and of the usage's OUT.png.
std::string ExtensionOf(const std::string& path)
{
    const std::string file = path.substr(path.find_last_of(PathSeparators) + 1);
    const std::size_t dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? "" : LowerCase(file.substr(dot));
}

// An output named for another format is a mistake (-o x.jpg for a PNG);
// a device such as /dev/stdout is whatever it is named.
void CheckExtension(const Command& command, const Accepted& output, const std::string& path)
{
    const std::string wanted = ExtensionOf(UsageOf(output));
    const std::string given = ExtensionOf(path);
    if (wanted.empty() || given.empty() || given == wanted || IsSpecialFile(path)) {
        return;
    }
    throw CommandLineError(std::string(command.name) + " writes a " + wanted + " file, not " + given + ": " + path);
}

// "-o -": one file on standard output, and nothing else there.
void CheckStandardOutput(const Command& command, const Request& request)
{
    if (request.output != StandardOutputName) {
        return;
    }
    const std::string name = command.name;
    if (name == "c") {
        throw CommandLineError("c writes two files, NAME.c and NAME.h; -o - cannot hold them");
    }
    if (name == "sizes") {
        throw CommandLineError("sizes prints its table on standard output; -o - would mix the PNG into it");
    }
    if (request.report || request.worst) {
        throw CommandLineError("--report and --worst print on standard output; they cannot go with -o -");
    }
    if (request.worstPng == StandardOutputName) {
        throw CommandLineError("-o - and --worst-png - cannot both go to standard output");
    }
}

// The row's rules for the options given, in the row's order.
void CheckOptions(const Command& command, const std::vector<Option>& given, const Request& request)
{
    const auto has = [&](Option option) { return std::find(given.begin(), given.end(), option) != given.end(); };
    for (Option option : given) {
        if (AcceptedBy(command, option) == nullptr) {
            throw CommandLineError(std::string(command.name) + " takes no --" + SpecOf(option).name);
        }
    }
    for (const Accepted& accepted : command.options) {
        const std::string name = UsageOf(accepted);
        if (accepted.required && !has(accepted.option)) {
            throw CommandLineError(std::string(command.name) + " needs " + name);
        }
        if (!has(accepted.option)) {
            continue;
        }
        const std::string typed = std::string("--") + SpecOf(accepted.option).name;
        if (accepted.needs && !has(*accepted.needs)) {
            throw CommandLineError(typed + " needs " + UsageOf(*AcceptedBy(command, *accepted.needs)));
        }
        if (accepted.excludes && has(*accepted.excludes)) {
            throw CommandLineError(typed + " cannot go with " + UsageOf(*AcceptedBy(command, *accepted.excludes)));
        }
        if (accepted.option == Option::Output) {
            CheckExtension(command, accepted, request.output);
        }
    }
    CheckStandardOutput(command, request);
}

void TakeOperands(const Command& command, const std::vector<std::string>& words, Request& request)
{
    std::size_t at = 1; // words[0] is the command
    for (const Operand& operand : command.operands) {
        if (at == words.size() && operand.missing != nullptr) {
            throw CommandLineError(operand.missing);
        }
        for (; at < words.size(); ++at) {
            operand.take(request, words[at]);
            if (operand.input) {
                request.inputs.push_back(words[at]);
            }
            if (!operand.repeats) {
                ++at;
                break;
            }
        }
    }
    if (at < words.size()) {
        throw CommandLineError("too many arguments");
    }
}

} // namespace

[[noreturn]] void RefuseCommandLine(const std::string& what, const Command* command)
{
    const std::string help = command != nullptr ? std::string(command->name) + " --help" : "--help";
    std::fprintf(stderr, "%s: %s\nTry '%s %s'.\n", Program, what.c_str(), Program, help.c_str());
    std::exit(EXIT_FAILURE);
}

hangul::CellSize ParseSize(const std::string& text)
{
    const auto size = hangul::ParseCellSize(text);
    if (!size) {
        throw CommandLineError("invalid size '" + text + "' (WxH, each from 1 to 16)");
    }
    return *size;
}

const std::vector<OptionSpec>& Options() { return OptionTable; }

const OptionSpec& SpecOf(Option option)
{
    return *std::find_if(
        OptionTable.begin(), OptionTable.end(), [option](const OptionSpec& spec) { return spec.option == option; });
}

Request ParseCommandLine(int argc, char* argv[])
{
    std::vector<option> options;
    std::string letters = "-:hV"; // '-': words come in order; ':': a missing argument told apart
    for (const OptionSpec& spec : OptionTable) {
        const int argument = spec.argument != nullptr ? required_argument : no_argument;
        options.push_back({spec.name, argument, nullptr, CodeOf(spec)});
        if (spec.letter != 0) {
            letters += std::string(1, spec.letter) + (spec.argument != nullptr ? ":" : "");
        }
    }
    options.push_back({"help", no_argument, nullptr, HelpCode});
    options.push_back({"version", no_argument, nullptr, VersionCode});
    options.push_back({});

    // Everything is read before anything is judged, so that an error can
    // name the command whatever the order of the words.
    std::vector<std::string> words;
    std::vector<std::pair<const OptionSpec*, std::string>> given;
    std::string error;
    bool help = false;
    bool version = false;
    opterr = 0;
    for (;;) {
        const int at = optind; // the word getopt is about to read
        const int code = getopt_long(argc, argv, letters.c_str(), options.data(), nullptr);
        if (code == -1) {
            break;
        }
        const auto spec = std::find_if(
            OptionTable.begin(), OptionTable.end(), [code](const OptionSpec& s) { return CodeOf(s) == code; });
        if (code == 1) {
            words.emplace_back(optarg);
        } else if (code == HelpCode) {
            help = true;
        } else if (code == VersionCode) {
            version = true;
        } else if (spec != OptionTable.end()) {
            given.emplace_back(&*spec, optarg != nullptr ? optarg : "");
        } else if (error.empty() && code == ':') {
            error = ArgumentError(argv[at], options.data());
        } else if (error.empty()) {
            // After text FONT, a word that looks like an option may have been the TEXT.
            const bool text = words.size() >= 2 && words[0] == "text";
            error = OptionError(argv[at], options.data(), text ? " (a TEXT that starts with '-' goes after '--')" : "");
        }
    }
    words.insert(words.end(), argv + optind, argv + argc); // after "--"

    // "hanfont help [COMMAND]" is "hanfont [COMMAND] --help".
    const bool helpWord = !words.empty() && words[0] == HelpCommand;
    if (helpWord && words.size() > 2) {
        throw CommandLineRefusal("too many arguments", nullptr);
    }
    const std::size_t nameAt = helpWord ? 1 : 0;
    const Command* command = nullptr;
    if (words.size() > nameAt) {
        command = FindCommand(words[nameAt]);
        if (command == nullptr) {
            throw CommandLineRefusal("unknown command '" + words[nameAt] + "'", nullptr);
        }
    }
    Request request;
    if (help || helpWord) {
        request.answer = command != nullptr ? CommandHelp(*command) : GeneralHelp();
        return request;
    }
    if (version) {
        request.answer = std::string(Program) + " " + Version + "\n";
        return request;
    }
    if (!error.empty()) {
        throw CommandLineRefusal(error, command);
    }
    if (command == nullptr) {
        throw CommandLineRefusal("no command given", nullptr);
    }
    request.command = command;
    try {
        std::vector<Option> typed;
        for (const auto& [spec, value] : given) {
            spec->take(request, value);
            if (spec->input) {
                request.inputs.push_back(value);
            }
            typed.push_back(spec->option);
        }
        TakeOperands(*command, words, request);
        CheckOptions(*command, typed, request);
    } catch (const CommandLineError& wrong) {
        throw CommandLineRefusal(wrong.what(), command);
    }
    return request;
}

Request ParseArguments(int argc, char* argv[])
{
    try {
        return ParseCommandLine(argc, argv);
    } catch (const CommandLineRefusal& refusal) {
        RefuseCommandLine(refusal.what(), refusal.command);
    }
}

} // namespace hanfont
