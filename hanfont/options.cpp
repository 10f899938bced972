// SPDX-License-Identifier: MIT
#include "hanfont/options.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <iterator>
#include <vector>

#include "hanfont/output.hpp"
#include "hanfont/version.hpp"
#include "hangul/utf8.hpp"

namespace hanfont {

namespace {

constexpr std::size_t Unbounded = SIZE_MAX;

struct CommandName {
    const char* name;
    Command command;
    std::size_t operands; // FONT, and TEXT for text or WxH for reduce
    std::size_t most;
    const char* missing; // what a missing second operand is
};

constexpr std::array<CommandName, 10> Commands {{
    {"sheet", Command::Sheet, 1, 1, ""},
    {"text", Command::Text, 2, 2, "no text given"},
    {"bdf", Command::Bdf, 1, 1, ""},
    {"otb", Command::Otb, 1, 1, ""},
    {"import", Command::Import, 1, 1, ""},
    {"convert", Command::Convert, 1, 1, ""},
    {"derive", Command::Derive, 1, 1, ""},
    {"c", Command::C, 1, 1, ""},
    {"reduce", Command::Reduce, 2, 2, "no size given"},
    {"sizes", Command::Sizes, 1, Unbounded, ""},
}};

struct FormatName {
    const char* name;
    FontFormat format;
};

constexpr std::array<FormatName, 3> Formats {{
    {"full", FontFormat::Full},
    {"iyagi", FontFormat::Iyagi},
    {"reduced", FontFormat::Reduced},
}};

const char* const Usage
    = "usage: hanfont sheet FONT [--size WxH] [--latin FONT] [--scale N] [-o OUT.png]\n"
      "       hanfont text  FONT [--size WxH] [--latin FONT] [--scale N] [--ascii] [-o OUT.png] TEXT\n"
      "       hanfont bdf   FONT [--size WxH] [--latin FONT] [--family NAME] [--copyright TEXT] -o OUT.bdf\n"
      "       hanfont otb   FONT [--size WxH] [--latin FONT] [--family NAME] [--copyright TEXT] -o OUT.otb\n"
      "       hanfont import SHEET.png [--size WxH] [--to full|iyagi|reduced] -o FONT\n"
      "       hanfont convert FONT [--size WxH] --to full|iyagi|reduced -o OUT\n"
      "       hanfont derive FONT.bdf|FONT.hex -o OUT [--to full|iyagi|reduced] [--report]\n"
      "       hanfont c     FONT [--size WxH] [--latin FONT] [--name NAME] [--copyright TEXT] -o NAME.c\n"
      "       hanfont reduce FONT WxH -o OUT [--method merge|decimate] [--report]\n"
      "       hanfont sizes FONT [WxH ...] [-o OUT.png [--scale N] [--text TEXT]]\n"
      "       hanfont --help | --version\n";

const char* const Help = "\n"
                         "FONT is a full-size font (11,520 bytes), an IYAGI font, or with --size WxH a font\n"
                         "reduced by pixpare. Without -o, sheet and text draw in the terminal.\n"
                         "\n"
                         "  sheet         all 360 cells, one row a glyph set\n"
                         "  text          TEXT composed by the 8x4x4 rules; other characters are hollow boxes\n"
                         "  bdf           a BDF 2.1 font: U+AC00-U+D7A3, the jamo U+3131-U+3163, the space\n"
                         "                (or the Latin glyphs) and a hollow box as U+FFFD and default\n"
                         "  otb           the same glyphs as an OpenType bitmap font (one strike, no outlines)\n"
                         "  import        the font drawn in a PNG sheet as sheet -o draws it, at any scale\n"
                         "  convert       FONT written in another file format (full-size, IYAGI)\n"
                         "  derive        the jamo cells of a BDF or .hex font's syllables, at its own cell size\n"
                         "  c             C source NAME.c and header NAME.h that compose the same glyphs\n"
                         "  reduce        a font reduced to WxH (each from 1 to 16) in pixpare's format\n"
                         "  sizes         for each size, how many syllables share a glyph after decimation\n"
                         "                and after merging; with -o, TEXT at each size both ways as a PNG\n"
                         "  -s, --size WxH  cell size of a reduced font, each from 1 to 16 (default 16x16)\n"
                         "  -l, --latin FONT  take U+0020-U+007E from this BDF or .hex font\n"
                         "  --family NAME  the exported font's family (default from FONT's file name)\n"
                         "  --copyright TEXT  the exported font's copyright and licence notice\n"
                         "  --scale N     every pixel as an N x N square (default 4 in a PNG, 1 in the terminal)\n"
                         "  -a, --ascii   text as '#' and '.', one line a pixel row\n"
                         "  --to FORMAT   full, iyagi or reduced: what import, convert and derive write\n"
                         "                (import, derive: full for 16x16 cells, else reduced)\n"
                         "  --report      derive prints how well the cells compose the syllables back;\n"
                         "                reduce prints the runs, shared glyphs, fused gaps and lost strokes\n"
                         "  --method M    merge: OR runs of rows and columns chosen for the font (default);\n"
                         "                decimate: keep rows and columns as pixpare does\n"
                         "  --text TEXT   the text sizes draws (default a Hangul pangram)\n"
                         "  --name NAME   c: the C identifier the names start with (default: from NAME.c)\n"
                         "  -o, --output FILE  write a PNG (sheet, text, sizes), a BDF or OpenType font (bdf,\n"
                         "                otb), a font (import, convert, derive, reduce) or C files (c);\n"
                         "                - is standard output\n"
                         "  -h, --help    show this help\n"
                         "  -V, --version show the version\n";

[[noreturn]] void UsageError(const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n%s", Program, what.c_str(), Usage);
    std::exit(EXIT_FAILURE);
}

[[noreturn]] void PrintAndExit(const std::string& text)
{
    if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: cannot write to standard output (%s)\n", Program, std::strerror(errno));
        std::exit(EXIT_FAILURE);
    }
    std::exit(EXIT_SUCCESS);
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

FontFormat ParseFormat(const std::string& text)
{
    for (const FormatName& format : Formats) {
        if (text == format.name) {
            return format.format;
        }
    }
    UsageError("unknown format '" + text + "' (full, iyagi or reduced)");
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
        UsageError("invalid family '" + text + "' (printable ASCII without '\"' and '-')");
    }
    if (text.size() > LongestFamily) {
        UsageError("family of " + std::to_string(text.size()) + " characters is too long (at most "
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
        UsageError("invalid copyright text (one line of UTF-8)");
    }
    // As the BDF property holds it: each '"' doubled.
    const std::size_t written = text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
    if (written > LongestCopyright) {
        UsageError("copyright text of " + std::to_string(written) + " bytes is too long (at most "
            + std::to_string(LongestCopyright) + " bytes of UTF-8, each '\"' counting twice)");
    }
    return text;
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

// An option as the user typed it, without a long option's "=value".
std::string OptionTyped(const std::string& word)
{
    return word.compare(0, 2, "--") == 0 ? word.substr(0, word.find('=')) : word;
}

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

bool IsLongOption(const std::string& word) { return word.size() > 2 && word.compare(0, 2, "--") == 0; }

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

// After text FONT, a word that looks like an option may have been the TEXT.
std::string TextHint(const std::vector<std::string>& words)
{
    return words.size() >= 2 && words[0] == "text" ? " (a TEXT that starts with '-' goes after '--')" : "";
}

// import and convert: a font file out, in a format that holds its cells.
void CheckFontWriting(const Request& request)
{
    const bool import = request.command == Command::Import;
    if (!import && request.command != Command::Convert) {
        if (request.to && request.command != Command::Derive) {
            UsageError("--to goes with import, convert and derive");
        }
        return;
    }
    const std::string name = import ? "import" : "convert";
    if (request.output.empty()) {
        UsageError(name + (import ? " needs -o FONT" : " needs -o OUT"));
    }
    if (request.scale) {
        UsageError(name + " takes no --scale" + (import ? "; it finds the sheet's scale" : ""));
    }
    if (!import && !request.to) {
        UsageError("convert needs --to full, iyagi or reduced");
    }
    const hangul::CellSize size = request.size.value_or(hangul::CellSize {});
    const bool fullSize = hangul::IsFullSize(size);
    if (request.to == FontFormat::Full && !fullSize) {
        UsageError("a full-size font is 16x16, not " + hangul::SizeName(size));
    }
    if (request.to == FontFormat::Iyagi && !fullSize) {
        UsageError("an IYAGI font is 16x16, not " + hangul::SizeName(size));
    }
    if (!import && request.to == FontFormat::Reduced && fullSize) {
        UsageError("convert keeps the cell size; hanfont reduce makes reduced fonts");
    }
}

// reduce and sizes: a full-size font in, the sizes as operands.
void CheckReducing(const Request& request)
{
    const bool reduce = request.command == Command::Reduce;
    if (!reduce && request.command != Command::Sizes) {
        if (request.method) {
            UsageError("--method goes with reduce");
        }
        if (request.shown) {
            UsageError("--text goes with sizes");
        }
        return;
    }
    if (request.size) {
        UsageError(std::string(reduce ? "reduce" : "sizes") + " reads a 16x16 or IYAGI font; it takes no --size");
    }
    if (reduce && request.output.empty()) {
        UsageError("reduce needs -o OUT");
    }
    if (reduce && request.scale) {
        UsageError("reduce takes no --scale");
    }
    if (request.shown && reduce) {
        UsageError("--text goes with sizes");
    }
    if (!reduce && request.output.empty() && (request.scale || request.shown)) {
        UsageError("--scale and --text draw the PNG of sizes; they go with -o");
    }
    if (!reduce && (request.method || request.report)) {
        UsageError("sizes takes no --method or --report; it shows both methods");
    }
}

// "-o -": one file on standard output, and nothing else there.
void CheckStandardOutput(const Request& request)
{
    if (request.output != StandardOutputName) {
        return;
    }
    if (request.command == Command::C) {
        UsageError("c writes two files, NAME.c and NAME.h; -o - cannot hold them");
    }
    if (request.command == Command::Sizes) {
        UsageError("sizes prints its table on standard output; -o - would mix the PNG into it");
    }
    if (request.report) {
        UsageError("--report prints on standard output; it cannot go with -o -");
    }
}

void CheckCombinations(const Request& request)
{
    CheckStandardOutput(request);
    if (request.ascii && (request.command != Command::Text || !request.output.empty())) {
        UsageError("--ascii draws text in the terminal; it goes with text and without -o");
    }
    const bool font = request.command == Command::Bdf || request.command == Command::Otb;
    const std::string name = request.command == Command::Bdf ? "bdf" : "otb";
    if (font && request.output.empty()) {
        UsageError(name + " needs -o OUT." + name);
    }
    if (font && request.scale) {
        UsageError(name + " takes no --scale");
    }
    if (!font && !request.family.empty()) {
        UsageError("--family names an exported font; it goes with bdf and otb");
    }
    if (!font && request.command != Command::C && !request.copyright.empty()) {
        UsageError("--copyright goes with bdf, otb and c");
    }
    if (request.command == Command::C && (request.output.empty() || request.scale)) {
        UsageError("c needs -o NAME.c and takes no --scale");
    }
    if (request.command != Command::C && request.name) {
        UsageError("--name goes with c");
    }
    const bool drawn = request.command == Command::Sheet || request.command == Command::Text;
    if (!font && !drawn && request.command != Command::C && !request.latin.empty()) {
        UsageError("--latin goes with sheet, text, bdf, otb and c");
    }
    CheckFontWriting(request);
    if (request.command == Command::Derive) {
        if (request.output.empty()) {
            UsageError("derive needs -o OUT");
        }
        if (request.scale || request.size) {
            UsageError("derive takes no --scale or --size; the cells have the font's own size");
        }
    } else if (request.report && request.command != Command::Reduce && request.command != Command::Sizes) {
        UsageError("--report goes with derive and reduce");
    }
    CheckReducing(request);
}

} // namespace

Request ParseArguments(int argc, char* argv[])
{
    enum {
        ScaleOption = 1000,
        ToOption,
        ReportOption,
        FamilyOption,
        CopyrightOption,
        NameOption,
        MethodOption,
        TextOption
    };
    const option options[] = {{"size", required_argument, nullptr, 's'},
        {"scale", required_argument, nullptr, ScaleOption}, {"to", required_argument, nullptr, ToOption},
        {"report", no_argument, nullptr, ReportOption}, {"ascii", no_argument, nullptr, 'a'},
        {"output", required_argument, nullptr, 'o'}, {"latin", required_argument, nullptr, 'l'},
        {"family", required_argument, nullptr, FamilyOption},
        {"copyright", required_argument, nullptr, CopyrightOption}, {"name", required_argument, nullptr, NameOption},
        {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'},
        {"method", required_argument, nullptr, MethodOption}, {"text", required_argument, nullptr, TextOption}, {}};
    Request request;
    std::vector<std::string> words;
    opterr = 0;
    // '-' returns the words in order as option 1 (so options may follow them
    // even with POSIXLY_CORRECT set); ':' tells a missing argument apart.
    for (;;) {
        const int at = optind; // the word getopt is about to read
        const int opt = getopt_long(argc, argv, "-:s:ao:l:hV", options, nullptr);
        if (opt == -1) {
            break;
        }
        switch (opt) {
        case 1:
            words.emplace_back(optarg);
            break;
        case 's':
            request.size = ParseSize(optarg);
            break;
        case MethodOption:
            request.method = ParseMethod(optarg);
            break;
        case TextOption:
            request.shown = optarg;
            break;
        case ScaleOption:
            request.scale = ParseScale(optarg);
            break;
        case NameOption:
            request.name = optarg;
            break;
        case ToOption:
            request.to = ParseFormat(optarg);
            break;
        case ReportOption:
            request.report = true;
            break;
        case 'a':
            request.ascii = true;
            break;
        case 'o':
            if (*optarg == '\0') {
                UsageError("empty output file name (-o '')");
            }
            request.output = optarg;
            break;
        case 'l':
            if (*optarg == '\0') {
                UsageError("empty Latin font file name (--latin '')");
            }
            request.latin = optarg;
            break;
        case FamilyOption:
            request.family = FamilyText(optarg);
            break;
        case CopyrightOption:
            request.copyright = CopyrightText(optarg);
            break;
        case 'h':
            PrintAndExit(std::string(Usage) + Help);
        case 'V':
            PrintAndExit(std::string(Program) + " " + Version + "\n");
        case ':':
            UsageError(ArgumentError(argv[at], options));
        default:
            UsageError(OptionError(argv[at], options, TextHint(words)));
        }
    }
    words.insert(words.end(), argv + optind, argv + argc); // after "--"
    if (words.empty()) {
        UsageError("no command given");
    }
    const CommandName& command = FindCommand(words[0]);
    request.command = command.command;
    const std::size_t operands = words.size() - 1;
    if (operands < 1) {
        UsageError(command.command == Command::Import ? "no sheet given" : "no font given");
    }
    if (operands < command.operands) {
        UsageError(command.missing);
    }
    if (operands > command.most) {
        UsageError("too many arguments");
    }
    request.font = words[1];
    if (request.font.empty()) {
        UsageError(command.command == Command::Import ? "empty sheet file name" : "empty font file name");
    }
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
