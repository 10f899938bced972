#include "hanfont/options.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <getopt.h>
#include <iterator>
#include <vector>

#include "hanfont/version.hpp"

namespace hanfont {

namespace {

constexpr int LargestScale = 64;

constexpr std::size_t Unbounded = SIZE_MAX;

struct CommandName {
    const char* name;
    Command command;
    std::size_t operands; // FONT, and TEXT for text or WxH for reduce
    std::size_t most;
    const char* missing; // what a missing second operand is
};

constexpr std::array<CommandName, 5> Commands {{
    {"sheet", Command::Sheet, 1, 1, ""},
    {"text", Command::Text, 2, 2, "no text given"},
    {"bdf", Command::Bdf, 1, 1, ""},
    {"reduce", Command::Reduce, 2, 2, "no size given"},
    {"sizes", Command::Sizes, 1, Unbounded, ""},
}};

const char* const Usage = "usage: hanfont sheet FONT [--size WxH] [--scale N] [-o OUT.png]\n"
                          "       hanfont text  FONT [--size WxH] [--scale N] [--ascii] [-o OUT.png] TEXT\n"
                          "       hanfont bdf   FONT [--size WxH] -o OUT.bdf\n"
                          "       hanfont reduce FONT WxH -o OUT [--method merge|decimate] [--report]\n"
                          "       hanfont sizes FONT [WxH ...] [-o OUT.png [--scale N] [--text TEXT]]\n"
                          "       hanfont --help | --version\n";

const char* const Help = "\n"
                         "FONT is a full-size font (11,520 bytes), an IYAGI font, or with --size WxH a font\n"
                         "reduced by pixpare. Without -o, sheet and text draw in the terminal.\n"
                         "\n"
                         "  sheet         all 360 cells, one row a glyph set\n"
                         "  text          TEXT composed by the 8x4x4 rules; other characters are hollow boxes\n"
                         "  bdf           a BDF 2.1 font of U+AC00-U+D7A3 and the space\n"
                         "  reduce        a font reduced to WxH (each from 1 to 16) in pixpare's format\n"
                         "  sizes         for each size, how many syllables share a glyph after decimation\n"
                         "                and after merging; with -o, TEXT at each size both ways as a PNG\n"
                         "  -s, --size WxH  cell size of a reduced font, each from 1 to 16 (default 16x16)\n"
                         "  --scale N     every pixel as an N x N square (default 4 in a PNG, 1 in the terminal)\n"
                         "  -a, --ascii   text as '#' and '.', one line a pixel row\n"
                         "  -o, --output FILE  write a PNG (sheet, text, sizes), a BDF font (bdf) or a\n"
                         "                reduced font (reduce)\n"
                         "  --method M    merge: OR runs of rows and columns chosen for the font (default);\n"
                         "                decimate: keep rows and columns as pixpare does\n"
                         "  --report      print the runs, shared glyphs, fused gaps and lost strokes\n"
                         "  --text TEXT   the text sizes draws (default a Hangul pangram)\n"
                         "  -h, --help    show this help\n"
                         "  -V, --version show the version\n";

[[noreturn]] void UsageError(const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n%s", Program, what.c_str(), Usage);
    std::exit(EXIT_FAILURE);
}

[[noreturn]] void PrintAndExit(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::exit(std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE);
}

hangul::CellSize ParseSize(const std::string& text)
{
    const auto size = hangul::ParseCellSize(text);
    if (!size) {
        UsageError("invalid size '" + text + "' (WxH, each from 1 to 16)");
    }
    return *size;
}

hangul::Method ParseMethod(const std::string& text)
{
    if (text == "merge") {
        return hangul::Method::Merge;
    }
    if (text == "decimate") {
        return hangul::Method::Decimate;
    }
    UsageError("invalid method '" + text + "' (merge or decimate)");
}

int ParseScale(const std::string& text)
{
    const auto scale = hangul::ParseNumber(text, 1, LargestScale);
    if (!scale) {
        UsageError("invalid scale '" + text + "' (a whole number from 1 to " + std::to_string(LargestScale) + ")");
    }
    return *scale;
}

const CommandName& FindCommand(const std::string& word)
{
    for (const CommandName& command : Commands) {
        if (word == command.name) {
            return command;
        }
    }
    UsageError("unknown command '" + word + "'");
}

void CheckCombinations(const Request& request)
{
    if (request.ascii && (request.command != Command::Text || !request.output.empty())) {
        UsageError("--ascii draws text in the terminal; it goes with text and without -o");
    }
    if (request.command == Command::Bdf && request.output.empty()) {
        UsageError("bdf needs -o OUT.bdf");
    }
    if (request.command == Command::Bdf && request.scale) {
        UsageError("bdf takes no --scale");
    }
    const bool reduces = request.command == Command::Reduce || request.command == Command::Sizes;
    if (reduces && request.size) {
        UsageError(std::string(request.command == Command::Reduce ? "reduce" : "sizes")
            + " reads a 16x16 or IYAGI font; it takes no --size");
    }
    if (request.command == Command::Reduce && request.output.empty()) {
        UsageError("reduce needs -o OUT");
    }
    if (request.command == Command::Reduce && request.scale) {
        UsageError("reduce takes no --scale");
    }
    if ((request.method || request.report) && request.command != Command::Reduce) {
        UsageError("--method and --report go with reduce");
    }
    if (request.shown && request.command != Command::Sizes) {
        UsageError("--text goes with sizes");
    }
    if (request.command == Command::Sizes && request.output.empty() && (request.scale || request.shown)) {
        UsageError("--scale and --text draw the PNG of sizes; they go with -o");
    }
}

} // namespace

Request ParseArguments(int argc, char* argv[])
{
    enum { ScaleOption = 1000, MethodOption, ReportOption, TextOption };
    const option options[] = {{"size", required_argument, nullptr, 's'},
        {"scale", required_argument, nullptr, ScaleOption}, {"ascii", no_argument, nullptr, 'a'},
        {"output", required_argument, nullptr, 'o'}, {"method", required_argument, nullptr, MethodOption},
        {"report", no_argument, nullptr, ReportOption}, {"text", required_argument, nullptr, TextOption},
        {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'}, {}};
    Request request;
    opterr = 0;
    for (int opt; (opt = getopt_long(argc, argv, "s:ao:hV", options, nullptr)) != -1;) {
        switch (opt) {
        case 's':
            request.size = ParseSize(optarg);
            break;
        case ScaleOption:
            request.scale = ParseScale(optarg);
            break;
        case 'a':
            request.ascii = true;
            break;
        case MethodOption:
            request.method = ParseMethod(optarg);
            break;
        case ReportOption:
            request.report = true;
            break;
        case TextOption:
            request.shown = optarg;
            break;
        case 'o':
            request.output = optarg;
            break;
        case 'h':
            PrintAndExit(std::string(Usage) + Help);
        case 'V':
            PrintAndExit(std::string(Program) + " " + Version + "\n");
        default:
            UsageError(optopt != 0 ? std::string("unknown or incomplete option '-") + static_cast<char>(optopt) + "'"
                                   : std::string("unknown or incomplete option '") + argv[optind - 1] + "'");
        }
    }
    const std::vector<std::string> words(argv + optind, argv + argc);
    if (words.empty()) {
        UsageError("no command given");
    }
    const CommandName& command = FindCommand(words[0]);
    request.command = command.command;
    const std::size_t operands = words.size() - 1;
    if (operands < 1) {
        UsageError("no font given");
    }
    if (operands < command.operands) {
        UsageError(command.missing);
    }
    if (operands > command.most) {
        UsageError("too many arguments");
    }
    request.font = words[1];
    if (command.command == Command::Text) {
        request.text = words[2];
    }
    if (command.command == Command::Reduce || command.command == Command::Sizes) {
        std::transform(words.begin() + 2, words.end(), std::back_inserter(request.sizes), ParseSize);
    }
    CheckCombinations(request);
    return request;
}

} // namespace hanfont
