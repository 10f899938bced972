// SPDX-License-Identifier: MIT
// hanfont arduino: the library folder holds what the Arduino library
// format asks for and the C export byte for byte, refuses what it
// should, and its examples build with Debian's Arduino toolchain for the Uno
// and run under simavr as hanfont text draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support.hpp"

using namespace testsupport;

namespace {

namespace fs = std::filesystem;

const std::string Line = "한글 글꼴 조합"; // what the examples draw
const std::string ArduinoHardware = "/usr/share/arduino/hardware";
constexpr int CellBytes10x12 = 360 * 12 * 2;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Every file under folder, as paths relative to it.
std::set<std::string> FilesUnder(const std::string& folder)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.insert(fs::relative(entry.path(), folder).generic_string());
        }
    }
    return files;
}

class Arduino : public ::testing::Test {
protected:
    // The sample reduced to 10x12 as reduce makes it by default.
    std::string Font()
    {
        const std::string full = dir.Path("full.fnt");
        const std::string font = dir.Path("sample10x12.fnt");
        if (!testsupport::Exists(font)) {
            EXPECT_EQ(RunProgram(Glyrelay, {Sample, full}).status, 0);
            EXPECT_EQ(RunProgram(Hanfont, {"reduce", full, "10x12", "-o", font}).status, 0);
        }
        return font;
    }

    // The library of the sample at 10x12 as dir/lib/NAME.
    std::string Library(const std::string& name)
    {
        const std::string folder = dir.Path("lib/" + name);
        const auto run = RunProgram(Hanfont,
            {"arduino", Font(), "--size", "10x12", "--name", name, "--copyright", "Sample (c) its authors", "-o",
                folder});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out + run.err, "");
        return folder;
    }

    ScratchDir dir;
};

// library.properties as keys and values; every line must be one or a comment.
std::map<std::string, std::string> Properties(const std::string& text)
{
    std::map<std::string, std::string> properties;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t equals = line.find('=');
        EXPECT_NE(equals, std::string::npos) << "not a property: " << line;
        EXPECT_TRUE(properties.emplace(line.substr(0, equals), line.substr(equals + 1)).second) << "twice: " << line;
    }
    return properties;
}

TEST_F(Arduino, WritesALibraryInTheArduinoFormatWithTheCExportInIt)
{
    const std::string folder = Library("hangul");
    EXPECT_EQ(FilesUnder(folder),
        (std::set<std::string> {"library.properties", "library.json", "LICENSE", "src/hangul.c", "src/hangul.h",
            "examples/hangul_frame/hangul_frame.ino", "examples/hangul_pixels/hangul_pixels.ino"}));

    // src/ holds what c writes, byte for byte.
    fs::create_directory(dir.Path("c"));
    const auto c = RunProgram(Hanfont,
        {"c", Font(), "--size", "10x12", "--name", "hangul", "--copyright", "Sample (c) its authors", "-o",
            dir.Path("c/hangul.c")});
    ASSERT_EQ(c.status, 0) << c.err;
    for (const char* file : {"hangul.c", "hangul.h"}) {
        EXPECT_EQ(ReadFile(folder + "/src/" + file), ReadFile(dir.Path(std::string("c/") + file))) << file;
    }

    // The Arduino library format (1.5, rev. 2.2): UTF-8 without a byte
    // order mark, these fields, a name of letters, digits, spaces, _ . -
    // (at most 63, not starting with "Arduino"), a semantic version, one of
    // the categories, and each example in a folder of its own name.
    const std::string properties = Text(ReadFile(folder + "/library.properties"));
    EXPECT_NE(properties.substr(0, 3), "\xEF\xBB\xBF");
    const auto fields = Properties(properties);
    for (const char* required :
        {"name", "version", "author", "maintainer", "sentence", "paragraph", "category", "url", "architectures"}) {
        EXPECT_EQ(fields.count(required), 1U) << required;
    }
    for (const char* filled : {"name", "version", "author", "maintainer", "sentence", "paragraph"}) {
        EXPECT_FALSE(fields.at(filled).empty()) << filled;
    }
    const std::string name = fields.at("name");
    EXPECT_EQ(name, "hangul");
    EXPECT_TRUE(std::regex_match(name, std::regex("[A-Za-z0-9][A-Za-z0-9 _.-]*")));
    EXPECT_LE(name.size(), 63U);
    EXPECT_NE(name.rfind("Arduino", 0), 0U);
    EXPECT_TRUE(std::regex_match(fields.at("version"), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << fields.at("version");
    EXPECT_EQ(fields.at("category"), "Display");
    EXPECT_EQ(fields.at("architectures"), "*");
    EXPECT_EQ(fields.at("author"), "Sample (c) its authors");
    EXPECT_EQ(fields.at("includes"), "hangul.h");
    for (const auto& entry : fs::directory_iterator(folder + "/examples")) {
        const std::string sketch = entry.path().filename().string();
        EXPECT_TRUE(std::regex_match(sketch, std::regex("[A-Za-z0-9_][A-Za-z0-9_.-]{0,62}"))) << sketch;
        EXPECT_TRUE(testsupport::Exists(entry.path().string() + "/" + sketch + ".ino")) << sketch;
    }
    EXPECT_NE(Text(ReadFile(folder + "/LICENSE")).find("Sample (c) its authors"), std::string::npos);

    // library.json is JSON that PlatformIO reads: checked by Python's parser.
    const std::string python = FindProgram("python3");
    if (python.empty()) {
        GTEST_SKIP() << "library.json unchecked: needs python3";
    }
    const auto json = RunProgram(python,
        {"-c",
            "import json,sys; d=json.load(open(sys.argv[1])); print(d['name'], d['version'], d['authors'][0]['name'], "
            "d['frameworks'], d['platforms'])",
            folder + "/library.json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "hangul " + fields.at("version") + " Sample (c) its authors * *\n");
}

TEST_F(Arduino, RefusesBadNamesAndFoldersInUseAndWritesNothing)
{
    const std::string font = Font();
    fs::create_directory(dir.Path("used"));
    WriteFile(dir.Path("used/keep.txt"), {'k', '\n'});
    WriteFile(dir.Path("file"), {'f', '\n'});
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases {
        {{"--name", "9lives", "-o", dir.Path("new")},
            "hanfont: '9lives' is not a C identifier (letters, digits and _, not first a digit, not a C keyword)\n"},
        {{"--name", "_STDINT", "-o", dir.Path("new")},
            "hanfont: '_STDINT' would make names that C reserves (no _ first or last, no __, not starting INT or "
            "UINT, not a <stdint.h> type's stem)\n"},
        {{"--name", std::string(64, 'k'), "-o", dir.Path("new")},
            "hanfont: '" + std::string(64, 'k')
                + "' is longer than an Arduino library's name may be (63 characters)\n"},
        {{"-o", dir.Path("used")},
            "hanfont: the output folder is not empty (--force writes into it): " + dir.Path("used") + "\n"},
        {{"-o", dir.Path("file")}, "hanfont: the output of arduino is a folder: " + dir.Path("file") + "\n"},
    };
    for (const Case& c : cases) {
        const auto run = RunProgram(Hanfont, [&] {
            std::vector<std::string> args {"arduino", font, "--size", "10x12"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            return args;
        }());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(testsupport::Exists(dir.Path("new")));
        EXPECT_EQ(FilesUnder(dir.Path("used")), std::set<std::string> {"keep.txt"});
        EXPECT_EQ(ReadFile(dir.Path("file")), (Bytes {'f', '\n'}));
    }
    // With --force the library goes into the folder beside what was there;
    // the name comes from the font's file name.
    const auto forced = RunProgram(Hanfont, {"arduino", font, "--size", "10x12", "--force", "-o", dir.Path("used")});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(ReadFile(dir.Path("used/keep.txt")), (Bytes {'k', '\n'}));
    EXPECT_TRUE(testsupport::Exists(dir.Path("used/src/sample10x12.h")));
    EXPECT_EQ(Properties(Text(ReadFile(dir.Path("used/library.properties")))).at("name"), "sample10x12");
}

// What arduino-builder reports for a sketch.
struct Build {
    int flash = -1;
    int ram = -1;
    std::string log;
    std::string elf;
};

Build BuildForUno(const std::string& sketch, const std::string& libraries, const std::string& buildPath)
{
    fs::create_directories(buildPath);
    // Debian's AVR core uses DECIMAL_DIG without defining it (Print.cpp); the
    // define is a work-around for that fault of the packaged core.
    const auto run = RunProgram(FindProgram("arduino-builder"),
        {"-compile", "-warnings", "all", "-hardware", ArduinoHardware, "-tools", ArduinoHardware + "/tools",
            "-libraries", libraries, "-fqbn", "arduino:avr:uno", "-build-path", buildPath, "-prefs",
            "compiler.cpp.extra_flags=-DDECIMAL_DIG=9", sketch});
    Build build;
    build.log = run.out + run.err;
    EXPECT_EQ(run.status, 0) << build.log;
    std::smatch found;
    if (std::regex_search(build.log, found, std::regex("Sketch uses ([0-9]+) bytes"))) {
        build.flash = std::stoi(found[1]);
    }
    if (std::regex_search(build.log, found, std::regex("Global variables use ([0-9]+) bytes"))) {
        build.ram = std::stoi(found[1]);
    }
    build.elf = buildPath + "/" + fs::path(sketch).filename().string() + ".elf";
    return build;
}

// The ELF's symbols of these types (nm's letters: b and d in RAM, t in
// flash) with their sizes.
std::map<std::string, int> Symbols(const std::string& elf, const std::string& types)
{
    const auto run = RunProgram(FindProgram("avr-nm"), {"-S", elf});
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<std::string, int> symbols;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string address;
        std::string size;
        std::string type;
        std::string name;
        if (words >> address >> size >> type >> name && type.size() == 1 && types.find(type) != std::string::npos) {
            symbols[name] = std::stoi(size, nullptr, 16);
        }
    }
    return symbols;
}

TEST_F(Arduino, ExamplesBuildForTheUnoAndDrawOnItWhatHanfontTextDraws)
{
    if (testsupport::OnWindows) {
        GTEST_SKIP() << "Debian's Arduino toolchain runs on Linux";
    }
    for (const char* program : {"arduino-builder", "avr-nm", "simavr", "timeout"}) {
        if (FindProgram(program).empty()) {
            GTEST_SKIP() << "needs " << program << " (Debian packages arduino-builder, arduino-core-avr, simavr)";
        }
    }
    if (!testsupport::Exists(ArduinoHardware + "/arduino/avr")) {
        GTEST_SKIP() << "needs Debian's Arduino AVR core (arduino-core-avr) in " << ArduinoHardware;
    }
    const std::string folder = Library("hangul");
    const std::string libraries = dir.Path("lib");
    const std::string frameSketch = folder + "/examples/hangul_frame/hangul_frame.ino";
    const Build frame = BuildForUno(frameSketch, libraries, dir.Path("build/frame"));
    const Build pixels
        = BuildForUno(folder + "/examples/hangul_pixels/hangul_pixels.ino", libraries, dir.Path("build/pixels"));
    for (const Build* build : {&frame, &pixels}) {
        // No warning from the library or the sketches (the core has its own).
        std::istringstream lines(build->log);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("warning") != std::string::npos) {
                EXPECT_EQ(line.find(dir.Path("")), std::string::npos) << line;
            }
        }
        ASSERT_GT(build->flash, 0) << build->log;
    }
    // The Arduino core's own share, and the sketch's: the frame sketch with
    // its drawing call replaced by a read of a port, without the library.
    std::string sketch = Text(ReadFile(frameSketch));
    for (const auto& [from, to] : {std::pair {std::string("#include <hangul.h>\n"), std::string()},
             std::pair {std::string("hangul_HEIGHT"), std::string("12")},
             std::pair {std::string("hangul_draw(frame, frame_width, frame_height, 0, 0, text);"),
                 std::string("frame[0] = (uint8_t)text[PINB & 15];")}}) {
        const std::size_t at = sketch.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        sketch.replace(at, from.size(), to);
    }
    fs::create_directory(dir.Path("unused"));
    WriteFile(dir.Path("unused/unused.ino"), Bytes(sketch.begin(), sketch.end()));
    const Build core = BuildForUno(dir.Path("unused/unused.ino"), libraries, dir.Path("build/unused"));
    ASSERT_GT(core.flash, 0) << core.log;
    // Flash: the cells and at most 1 KB of the font's code and tables.
    EXPECT_LE(frame.flash - core.flash - CellBytes10x12, 1024)
        << "the frame sketch " << frame.flash << ", without the font " << core.flash;
    const auto flashSymbols = Symbols(frame.elf, "tT");
    ASSERT_EQ(flashSymbols.count("hangul_cells"), 1U);
    EXPECT_EQ(flashSymbols.at("hangul_cells"), CellBytes10x12);
    // RAM: nothing of the font's or the composer's.
    EXPECT_EQ(Symbols(frame.elf, "bBdD"), Symbols(core.elf, "bBdD"));
    EXPECT_EQ(frame.ram, core.ram);

    // On an emulated Uno the frame sketch prints the line as hanfont text
    // draws it, and the pixels sketch counts its ink and its width. simavr
    // shows each line the UART sends in colour, with the line's end as a '.'
    // of its own before the newline; the sketches then idle until the
    // timeout ends the run.
    const auto uart = [](const std::string& elf) {
        const auto run
            = RunProgram("/usr/bin/timeout", {"2", FindProgram("simavr"), "-m", "atmega328p", "-f", "16000000", elf});
        return std::regex_replace(
            std::regex_replace(run.out + run.err, std::regex("\x1B\\[[0-9;]*m"), ""), std::regex("\\.\n"), "\n");
    };
    const auto text = RunProgram(Hanfont, {"text", Font(), "--size", "10x12", "--ascii", Line});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string frameOut = uart(frame.elf);
    EXPECT_NE(frameOut.find(text.out), std::string::npos) << frameOut;
    const auto ink = std::count(text.out.begin(), text.out.end(), '#');
    const std::string pixelsOut = uart(pixels.elf);
    // println ends the line with "\r\n", which simavr shows as one more '.'.
    EXPECT_TRUE(std::regex_search(
        pixelsOut, std::regex("(^|\n)" + std::to_string(ink) + " pixels of ink, 80 pixels wide\\.?\n")))
        << pixelsOut;
}

} // namespace
