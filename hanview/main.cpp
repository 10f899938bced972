// hanview: looks at a Hangul font of the 8 x 4 x 4 family and takes it to
// other tools: PNG sheets, composed text, BDF export.
#include <cstdio>
#include <cstdlib>
#include <getopt.h>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "bdf.hpp"
#include "font.hpp"
#include "picture.hpp"

namespace {

constexpr const char* Program = "hanview";
constexpr const char* Version = "1.0.0";
// Scales used when --scale is absent. The numbers also stand in the help text, so the two change
// together. At 4, a 16-pixel cell is 64 pixels wide in a PNG.
constexpr int PngScale = 4;
constexpr int TerminalScale = 1;
// Upper bound of --scale. At 64 a 16-pixel cell is 1024 pixels wide, so a sheet row of 28 cells
// with its grid lines comes to 28,701 pixels.
constexpr int LargestScale = 64;
constexpr int DefaultColumns = 80;

const char* const Usage = "usage: hanview sheet FONT [--size WxH] [--scale N] [-o OUT.png]\n"
                          "       hanview text  FONT [--size WxH] [--scale N] [--ascii] [-o OUT.png] TEXT\n"
                          "       hanview bdf   FONT [--size WxH] -o OUT.bdf\n"
                          "       hanview --help | --version\n";

const char* const Help = "\n"
                         "FONT is a full-size font (11,520 bytes), an IYAGI font, or with --size WxH a font\n"
                         "reduced by pixpare. Without -o, sheet and text draw in the terminal.\n"
                         "\n"
                         "  sheet         all 360 cells, one row a glyph set\n"
                         "  text          TEXT composed by the 8x4x4 rules; other characters are hollow boxes\n"
                         "  bdf           a BDF 2.1 font of U+AC00-U+D7A3 and the space\n"
                         "  -s, --size WxH  cell size of a reduced font, each from 1 to 16 (default 16x16)\n"
                         "  --scale N     every pixel as an N x N square (default 4 in a PNG, 1 in the terminal)\n"
                         "  -a, --ascii   text as '#' and '.', one line a pixel row\n"
                         "  -o, --output FILE  write a PNG (sheet, text) or a BDF font (bdf)\n"
                         "  -h, --help    show this help\n"
                         "  -V, --version show the version\n";

// What the command line asked for. An empty size or scale means the option was absent, which lets
// Run choose a scale by the kind of output. An empty output means the terminal.
struct Request {
    std::string command;
    std::string font;
    std::string text;
    std::optional<hanview::CellSize> size;
    std::optional<int> scale;
    bool ascii = false;
    std::string output;
};

// Ends the process, so code after a failed check may rely on the check having held: ParseScale
// reads its optional right after one.
[[noreturn]] void UsageError(const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n%s", Program, what.c_str(), Usage);
    std::exit(EXIT_FAILURE);
}

int ParseScale(const std::string& text)
{
    const auto scale = hanview::ParseNumber(text, 1, LargestScale);
    if (!scale) {
        UsageError("invalid scale '" + text + "' (a whole number from 1 to " + std::to_string(LargestScale) + ")");
    }
    return *scale;
}

Request ParseArguments(int argc, char* argv[])
{
    // Lies above every character code, so the long-only --scale cannot be mistaken for a short
    // option's letter in the switch.
    enum { ScaleOption = 1000 };
    const option options[]
        = {{"size", required_argument, nullptr, 's'}, {"scale", required_argument, nullptr, ScaleOption},
            {"ascii", no_argument, nullptr, 'a'}, {"output", required_argument, nullptr, 'o'},
            {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'}, {}};
    Request request;
    // Silences getopt's own messages; the default branch below reports bad options in this
    // program's form, with the usage text.
    opterr = 0;
    for (int opt; (opt = getopt_long(argc, argv, "s:ao:hV", options, nullptr)) != -1;) {
        switch (opt) {
        case 's':
            request.size = hanview::ParseCellSize(optarg);
            if (!request.size) {
                UsageError(std::string("invalid size '") + optarg + "' (WxH, each from 1 to 16)");
            }
            break;
        case ScaleOption:
            request.scale = ParseScale(optarg);
            break;
        case 'a':
            request.ascii = true;
            break;
        case 'o':
            request.output = optarg;
            break;
        case 'h':
            std::printf("%s%s", Usage, Help);
            // Output to a file or pipe may sit in the buffer until now, so a full disk shows only
            // at this flush and has to decide the exit status.
            std::exit(std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE);
        case 'V':
            std::printf("%s %s\n", Program, Version);
            std::exit(std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE);
        default:
            UsageError(optopt != 0 ? std::string("unknown or incomplete option '-") + static_cast<char>(optopt) + "'"
                                   : std::string("unknown or incomplete option '") + argv[optind - 1] + "'");
        }
    }
    std::vector<std::string> words(argv + optind, argv + argc);
    if (words.empty()) {
        UsageError("no command given");
    }
    request.command = words[0];
    if (request.command != "sheet" && request.command != "text" && request.command != "bdf") {
        UsageError("unknown command '" + request.command + "'");
    }
    // Counts the command itself: "text FONT TEXT" is three words, the others two. The checks below
    // run in order, so "hanview text FONT" is told that the text is missing, and an unquoted text
    // of two words counts as too many arguments.
    const std::size_t wanted = request.command == "text" ? 3 : 2;
    if (words.size() < 2) {
        UsageError("no font given");
    }
    if (words.size() < wanted) {
        UsageError("no text given");
    }
    if (words.size() > wanted) {
        UsageError("too many arguments");
    }
    request.font = words[1];
    if (wanted == 3) {
        request.text = words[2];
    }
    if (request.ascii && (request.command != "text" || !request.output.empty())) {
        UsageError("--ascii draws text in the terminal; it goes with text and without -o");
    }
    if (request.command == "bdf" && request.output.empty()) {
        UsageError("bdf needs -o OUT.bdf");
    }
    if (request.command == "bdf" && request.scale) {
        UsageError("bdf takes no --scale");
    }
    return request;
}

// Asks about standard output, since that is where the drawing goes. When it is a pipe or file the
// ioctl fails, and COLUMNS and then the default decide. The result is always positive.
int TerminalColumns()
{
    winsize window {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col > 0) {
        return window.ws_col;
    }
    if (const char* columns = std::getenv("COLUMNS")) {
        const int value = std::atoi(columns);
        // atoi gives 0 for text that is not a number, so such a COLUMNS falls through to the
        // default.
        if (value > 0) {
            return value;
        }
    }
    return DefaultColumns;
}

// The font file's name without folder and extension, letters and digits
// only, as a BDF family name.
std::string FamilyName(const std::string& path)
{
    // Without a slash, npos + 1 wraps round to 0 and the whole path is kept.
    const std::string file = path.substr(path.find_last_of('/') + 1);
    // Cuts at the first dot, not the last: "fonts/Han-1.v2.fnt" gives "Han-1", and the loop below
    // makes it "Han1".
    const std::string name = file.substr(0, file.find('.'));
    std::string family;
    for (char ch : name) {
        // Plain ASCII ranges do not depend on the locale. Bytes of a UTF-8 Korean name match none
        // of them, so a name wholly in Korean ends up as "hanfont".
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
            family += ch;
        }
    }
    return family.empty() ? "hanfont" : family;
}

void Print(const std::string& text)
{
    // fwrite may only fill the buffer; flushing here turns a late write error into a Failure
    // instead of losing it at exit. The empty file name makes main leave out the path.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        throw hanview::Failure("cannot write to standard output", "");
    }
}

void Run(const Request& request)
{
    // Loaded before anything is written, so a font that cannot be loaded leaves an existing output
    // file untouched.
    const hanview::Font font = hanview::LoadFont(request.font, request.size);
    const bool toPng = !request.output.empty();
    const int scale = request.scale.value_or(toPng ? PngScale : TerminalScale);
    if (request.command == "bdf") {
        hanview::WriteBdf(font, FamilyName(request.font), request.output);
    } else if (request.command == "sheet") {
        if (toPng) {
            hanview::WritePng(hanview::SheetPicture(font, scale), request.output);
        } else {
            Print(hanview::SheetText(font, scale, TerminalColumns()));
        }
    } else {
        // Decoding and drawing finish before WritePng opens the file, so malformed text does not
        // truncate an earlier PNG.
        const auto picture = hanview::TextPicture(font, hanview::DecodeUtf8(request.text), scale);
        if (toPng) {
            hanview::WritePng(picture, request.output);
        } else {
            Print(request.ascii ? hanview::Ascii(picture) : hanview::HalfBlocks(picture));
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // Stays outside the try block because usage errors end the process through UsageError and do
    // not arrive as a Failure.
    const Request request = ParseArguments(argc, argv);
    try {
        Run(request);
    } catch (const hanview::Failure& failure) {
        // Failures not tied to a file, such as malformed text or a failed write to standard
        // output, carry an empty name; printing it would leave a dangling colon.
        if (failure.File().empty()) {
            std::fprintf(stderr, "%s: %s\n", Program, failure.what());
        } else {
            std::fprintf(stderr, "%s: %s: %s\n", Program, failure.what(), failure.File().c_str());
        }
        return EXIT_FAILURE;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", Program);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
