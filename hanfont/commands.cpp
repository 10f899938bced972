// SPDX-License-Identifier: MIT
// The table of hanfont's commands. A new command is a row here and a file of
// its own with its Run function (bdf.cpp is the pattern).
#include "hanfont/commands.hpp"

#include <algorithm>
#include <string>

namespace hanfont {

namespace {

// An empty name is no file, as -o '' is none.
void TakeFont(Request& request, const std::string& word)
{
    if (word.empty()) {
        throw CommandLineError("empty font file name");
    }
    request.font = word;
}

void TakeSheet(Request& request, const std::string& word)
{
    if (word.empty()) {
        throw CommandLineError("empty sheet file name");
    }
    request.font = word;
}
void TakeText(Request& request, const std::string& word) { request.text = word; }

void TakeSize(Request& request, const std::string& word) { request.sizes.push_back(ParseSize(word)); }

// The operands of the rows; fields: name, missing, take, input, repeats, afterOptions.
const Operand Font {"FONT", "no font given", TakeFont, true};
const Operand Sheet {"SHEET.png", "no sheet given", TakeSheet, true};
const Operand AnyFontFile {"FONT", "no font given", TakeFont, true};
const Operand Text {"TEXT", "no text given", TakeText, false, false, true};
const Operand Size {"WxH", "no size given", TakeSize};
const Operand Sizes {"[WxH ...]", nullptr, TakeSize, false, true};

constexpr bool Required = true;

const char* const AnyFont = "FONT is a full-size font (11,520 bytes), an IYAGI font, or with --size WxH a font\n"
                            "reduced by pixpare.";
const char* const FullFont = "FONT is a full-size font (11,520 bytes) or an IYAGI font.";

// Fields: name, operands, options, summary, details, example, run.
const std::vector<Command> Table = {
    {"sheet", {Font},
        {{Option::Size}, {Option::Latin}, {Option::Face, nullptr, "the face of a --latin font collection", false, Option::Latin},
            {Option::PixelSize, nullptr, "the --latin font's size in pixels (default the cell height)", false,
                Option::Latin}, {Option::Scale},
            {Option::Output, "OUT.png", "write a PNG instead of drawing in the terminal"}},
        "all 360 cells, one row a glyph set", AnyFont, "hanfont sheet samples/unifont16.iyg -o sheet.png", RunSheet},
    {"text", {Font, Text},
        {{Option::Size}, {Option::Latin}, {Option::Face, nullptr, "the face of a --latin font collection", false, Option::Latin},
            {Option::PixelSize, nullptr, "the --latin font's size in pixels (default the cell height)", false,
                Option::Latin}, {Option::Scale},
            {Option::Ascii, nullptr, nullptr, false, {}, /* excludes */ Option::Output},
            {Option::Width, nullptr, nullptr, false, {}, /* excludes */ Option::Output},
            {Option::Output, "OUT.png", "write a PNG instead of drawing in the terminal"}},
        "TEXT composed by the 8x4x4 rules; other characters are hollow boxes", AnyFont,
        "hanfont text samples/unifont16.iyg --latin samples/unifont-ascii.hex 'Hangul 한글'", RunText},
    {"bdf", {Font},
        {{Option::Size}, {Option::Latin}, {Option::Face, nullptr, "the face of a --latin font collection", false, Option::Latin},
            {Option::PixelSize, nullptr, "the --latin font's size in pixels (default the cell height)", false,
                Option::Latin}, {Option::Family}, {Option::Copyright},
            {Option::Output, "OUT.bdf", "the BDF font", Required}},
        "a BDF 2.1 font: U+AC00-U+D7A3, the jamo U+3131-U+3163, the space\n"
        "(or the Latin glyphs) and a hollow box as U+FFFD and default",
        AnyFont, "hanfont bdf samples/unifont16.iyg --latin samples/unifont-ascii.hex -o unifont16.bdf", RunBdf},
    {"otb", {Font},
        {{Option::Size}, {Option::Latin}, {Option::Face, nullptr, "the face of a --latin font collection", false, Option::Latin},
            {Option::PixelSize, nullptr, "the --latin font's size in pixels (default the cell height)", false,
                Option::Latin}, {Option::Family}, {Option::Copyright},
            {Option::Output, "OUT.otb", "the OpenType font", Required}},
        "the same glyphs as an OpenType bitmap font (one strike, no outlines)", AnyFont,
        "hanfont otb samples/unifont16.iyg --latin samples/unifont-ascii.hex -o unifont16.otb", RunOtb},
    {"ttf", {Font},
        {{Option::Size}, {Option::Latin}, {Option::Family}, {Option::Copyright},
            {Option::Output, "OUT.ttf", "the TrueType font", Required}},
        "the same glyphs as TrueType outlines, exact at the cell's pixel size\n"
        "(every syllable a composite of its jamo cells)",
        AnyFont, "hanfont ttf samples/unifont16.iyg --latin samples/unifont-ascii.hex -o unifont16.ttf", RunTtf},
    {"woff2", {Font},
        {{Option::Size}, {Option::Latin}, {Option::Family}, {Option::Copyright},
            {Option::Output, "OUT.woff2", "the WOFF2 font", Required}},
        "the TrueType font compressed as WOFF2 for the web", AnyFont,
        "hanfont woff2 samples/unifont16.iyg --latin samples/unifont-ascii.hex -o unifont16.woff2", RunWoff2},
    {"webfont", {Font},
        {{Option::Size}, {Option::Latin}, {Option::Family}, {Option::Copyright},
            {Option::Output, "DIR", "the folder (made if missing)", Required}},
        "a folder: the WOFF2 and TrueType fonts, font.css and a specimen\n"
        "index.html",
        AnyFont, "hanfont webfont samples/unifont16.iyg --latin samples/unifont-ascii.hex -o web", RunWebfont},
    {"import", {Sheet},
        {{Option::Size, nullptr, "cell size of the sheet's font (default 16x16)"},
            {Option::To, nullptr, "the format written (default full for 16x16 cells, else reduced)"},
            {Option::Output, "FONT", "the font", Required}},
        "the font drawn in a PNG sheet as sheet -o draws it, at any scale", "",
        "hanfont import sheet.png --to iyagi -o edited.iyg", RunImport},
    {"convert", {Font},
        {{Option::Size}, {Option::To, nullptr, "the format written (full and iyagi hold 16x16 cells)", Required},
            {Option::Output, "OUT", "the font", Required}},
        "FONT written in another file format (full-size, IYAGI)", AnyFont,
        "hanfont convert samples/unifont16.iyg --to full -o unifont16.fnt", RunConvert},
    {"derive", {AnyFontFile},
        {{Option::Output, "OUT", "the font; OUT.bdf or OUT.otb exports it with the source's licence", Required},
            {Option::To, nullptr, "the format written (default full for 16x16 cells, else reduced)"},
            {Option::Face}, {Option::PixelSize}, {Option::Weights},
            {Option::Report, nullptr, "print how well the cells compose the syllables back, and the licence"},
            {Option::Worst}, {Option::WorstPng},
            {Option::Family, nullptr, "an exported font's family (default from FONT's file name)"},
            {Option::Copyright, nullptr, "an exported font's copyright, instead of the source's"}},
        "the jamo cells of any font's syllables, at its own cell size",
        "FONT is a .hex or BDF font, or any font FreeType reads (TrueType, OpenType,\n"
        "collections, PCF, OpenType bitmap); KS X 1001 syllables weigh 3, others 1.",
        "hanfont derive /usr/share/unifont/unifont.hex -o derived.fnt --report", RunDerive},
    {"c", {Font},
        {{Option::Size}, {Option::Latin}, {Option::Face, nullptr, "the face of a --latin font collection", false, Option::Latin},
            {Option::PixelSize, nullptr, "the --latin font's size in pixels (default the cell height)", false,
                Option::Latin},
            {Option::Name, nullptr, "the C identifier the names start with (default: from NAME.c)"},
            {Option::Copyright, nullptr, "the font's licence notice, put into both files' first comment"},
            {Option::Output, "NAME.c", "the C source; the header NAME.h goes beside it", Required}},
        "C source NAME.c and header NAME.h that compose the same glyphs", AnyFont,
        "hanfont c samples/unifont16.iyg --latin samples/unifont-ascii.hex -o hangul.c", RunC},
    {"arduino", {Font},
        {{Option::Size}, {Option::Latin},
            {Option::Face, nullptr, "the face of a --latin font collection", false, Option::Latin},
            {Option::PixelSize, nullptr, "the --latin font's size in pixels (default the cell height)", false,
                Option::Latin},
            {Option::Name, nullptr,
                "the library's name and the C identifier its names start with (default\n"
                "from FONT's file name)"},
            {Option::Copyright, nullptr, "the font's licence notice: the library's author and LICENSE"},
            {Option::Force}, {Option::Output, "DIR", "the library folder (new or empty without --force)", Required}},
        "an Arduino and PlatformIO library of the C export, with two example sketches", AnyFont,
        "hanfont arduino unifont10x12.fnt --size 10x12 --name hangul -o hangul", RunArduino},
    {"reduce", {Font, Size},
        {{Option::Output, "OUT", "the reduced font", Required},
            {Option::Method, nullptr,
                "auto: OR each run or keep one of its rows or columns, chosen for\n"
                "the font to read best (default); merge: OR runs of rows and columns\n"
                "chosen for the font; decimate: keep rows and columns as pixpare does"},
            {Option::Report, nullptr,
                "print the runs, shared glyphs, fused gaps, lost strokes, and in the\n"
                "cells closed counters, fused strokes and close pairs"}},
        "a font reduced to WxH (each from 1 to 16) in pixpare's format", FullFont,
        "hanfont reduce samples/unifont16.iyg 12x12 -o unifont12x12.fnt --report", RunReduce},
    {"sizes", {Font, Sizes},
        {{Option::Output, "OUT.png", "draw TEXT at each size all three ways as a PNG"},
            {Option::Scale, nullptr, "every pixel of the PNG as an N x N square (default 4)", false,
                /* needs */ Option::Output},
            {Option::Text, nullptr, "the text drawn (default a Hangul pangram)", false, /* needs */ Option::Output}},
        "for each size, how many syllables share a glyph and how many cells\n"
        "look alike after decimation, merging and auto; with -o, TEXT at each\n"
        "size all three ways as a PNG",
        std::string(FullFont) + "\nThe sizes are by default 16x16 14x14 12x12 10x12 10x10 8x14 8x8.",
        "hanfont sizes samples/unifont16.iyg 12x12 10x12 -o sizes.png", RunSizes},
};

// The columns the help's lists start their text at.
constexpr std::size_t CommandColumn = 16;
constexpr std::size_t OptionColumn = 26;

// "  name" padded to column, then text, its further lines indented to column.
std::string ListEntry(const std::string& name, const std::string& text, std::size_t column)
{
    std::string entry = "  " + name;
    entry += entry.size() + 1 < column ? std::string(column - entry.size(), ' ') : "\n" + std::string(column, ' ');
    for (char ch : text) {
        entry += ch == '\n' ? "\n" + std::string(column, ' ') : std::string(1, ch);
    }
    return entry + "\n";
}

std::string OptionEntry(const OptionSpec& spec, const char* argument, const char* help)
{
    std::string name = spec.letter != 0 ? std::string("-") + spec.letter + ", " : "    ";
    name += std::string("--") + spec.name;
    if (spec.argument != nullptr) {
        name += std::string(" ") + (argument != nullptr ? argument : spec.argument);
    }
    return ListEntry(name, help != nullptr ? help : spec.help, OptionColumn);
}

const std::string HelpLines = ListEntry("-h, --help", "show this help", OptionColumn)
    + ListEntry("-V, --version", "show the version", OptionColumn);

} // namespace

const std::vector<Command>& Commands() { return Table; }

const Command* FindCommand(const std::string& name)
{
    const auto found = std::find_if(Table.begin(), Table.end(), [&](const Command& c) { return name == c.name; });
    return found == Table.end() ? nullptr : &*found;
}

const Accepted* AcceptedBy(const Command& command, Option option)
{
    const auto found = std::find_if(
        command.options.begin(), command.options.end(), [option](const Accepted& a) { return a.option == option; });
    return found == command.options.end() ? nullptr : &*found;
}

std::string UsageOf(const Accepted& accepted)
{
    const OptionSpec& spec = SpecOf(accepted.option);
    std::string usage = spec.letterInUsage ? std::string("-") + spec.letter : std::string("--") + spec.name;
    if (spec.argument != nullptr) {
        usage += std::string(" ") + (accepted.argument != nullptr ? accepted.argument : spec.argument);
    }
    return usage;
}

std::string Synopsis(const Command& command)
{
    std::string line = std::string(Program) + " " + command.name;
    const auto operands = [&](bool after) {
        for (const Operand& operand : command.operands) {
            if (operand.afterOptions == after) {
                line += std::string(" ") + operand.name;
            }
        }
    };
    operands(false);
    for (const Accepted& accepted : command.options) {
        line += accepted.required ? " " + UsageOf(accepted) : " [" + UsageOf(accepted) + "]";
    }
    operands(true);
    return line;
}

std::string CommandHelp(const Command& command)
{
    std::string help = "usage: " + Synopsis(command) + "\n\n" + command.name + ": " + command.summary + "\n";
    if (!command.details.empty()) {
        help += "\n" + command.details + "\n";
    }
    help += "\nOptions:\n";
    for (const Accepted& accepted : command.options) {
        help += OptionEntry(SpecOf(accepted.option), accepted.argument, accepted.help);
    }
    return help + ListEntry("-h, --help", "show this help", OptionColumn) + "\nExample:\n  " + command.example + "\n";
}

std::string GeneralHelp()
{
    std::string help;
    for (const Command& command : Table) {
        help += (help.empty() ? "usage: " : "       ") + Synopsis(command) + "\n";
    }
    help += std::string("       ") + Program + " " + HelpCommand + " [COMMAND] | --help | --version\n\n" + AnyFont
        + " Without -o, sheet and text draw in the terminal.\n\n";
    for (const Command& command : Table) {
        help += ListEntry(command.name, command.summary, CommandColumn);
    }
    help += "\nOptions:\n";
    for (const OptionSpec& spec : Options()) {
        help += OptionEntry(spec, nullptr, nullptr);
    }
    return help + HelpLines + "\n'" + Program + " " + HelpCommand
        + " COMMAND' shows a command's usage, options and an example.\n";
}

} // namespace hanfont
