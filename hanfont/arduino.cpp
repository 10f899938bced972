// SPDX-License-Identifier: MIT
// arduino: the C export as an Arduino library folder (the 1.5 layout, with a
// library.json for PlatformIO): library.properties, src/NAME.c and NAME.h as
// c writes them, LICENSE, and two example sketches.
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "hanfont/c_export.hpp"
#include "hanfont/commands.hpp"
#include "hanfont/export.hpp"
#include "hanfont/load.hpp"
#include "hanfont/output.hpp"
#include "hanfont/platform.hpp"
#include "hanfont/template.hpp"
#include "hanfont/templates.hpp"
#include "hanfont/version.hpp"
#include "hangul/layout.hpp"
#include "hangul/utf8.hpp"

namespace hanfont {

namespace {

namespace fs = std::filesystem;

// The Arduino library format's limit on a library's name.
constexpr std::size_t LongestLibraryName = 63;

// What the examples draw.
const std::string ExampleText = "한글 글꼴 조합";

std::string JsonString(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
        }
        out += ch;
    }
    return out;
}

// The folder made ready: created, or empty, or any folder with --force.
void PrepareFolder(const std::string& folder, bool force)
{
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (fs::exists(status) && !fs::is_directory(status)) {
        throw hangul::Failure("the output of arduino is a folder", folder);
    }
    if (fs::exists(status) && !force && !fs::is_empty(folder, error)) {
        throw hangul::Failure("the output folder is not empty (--force writes into it)", folder);
    }
}

void CreateFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        throw hangul::Failure("cannot create the folder (" + error.message() + ")", folder.string());
    }
}

} // namespace

void RunArduino(const Request& request)
{
    const std::string& folder = request.output;
    const std::string name = request.name.value_or(FamilyOf(request));
    if (name.size() > LongestLibraryName) {
        throw hangul::Failure("'" + name + "' is longer than an Arduino library's name may be ("
                + std::to_string(LongestLibraryName) + " characters)",
            request.name ? "" : request.font);
    }
    // The sources as c writes them: named after the library, in src/.
    const CExport pair = MakeCExport(request, name, request.font, name + ".c", name + ".h");
    const auto path = [&folder](const std::string& inside) { return (fs::path(folder) / inside).string(); };
    const std::string source = path("src/" + name + ".c");
    const std::string header = path("src/" + name + ".h");
    const std::vector<std::pair<std::string, const char*>> files {
        {path("library.properties"), templates::LibraryProperties}, {path("library.json"), templates::LibraryJson},
        {path("LICENSE"), templates::LICENSE},
        {path("examples/" + name + "_frame/" + name + "_frame.ino"), templates::FrameIno},
        {path("examples/" + name + "_pixels/" + name + "_pixels.ino"), templates::PixelsIno}};
    for (const std::string& output : {source, header}) {
        RefuseOutputOverInputs(request, output);
    }
    for (const auto& file : files) {
        RefuseOutputOverInputs(request, file.first);
    }

    const hangul::Typeface typeface = LoadTypeface(request);
    int width = 0;
    for (char32_t cp : hangul::DecodeUtf8(ExampleText)) {
        width += typeface.WidthOf(cp);
    }
    const std::string author = request.copyright.empty() ? FamilyOf(request) : request.copyright;
    TemplateValues values;
    values.text = {{"NAME", name}, {"VERSION", Version}, {"AUTHOR", author}, {"AUTHOR_JSON", JsonString(author)},
        {"FAMILY", FamilyOf(request)}, {"FAMILY_JSON", JsonString(FamilyOf(request))},
        {"W", std::to_string(typeface.Size().width)}, {"H", std::to_string(typeface.Size().height)},
        {"CELL_BYTES", std::to_string(hangul::CellCount * hangul::RowBytes(typeface.Size()) * typeface.Size().height)},
        {"LATIN_NOTE", request.latin.empty() ? "" : ", with Latin letters"}, {"TEXT", ExampleText},
        {"TEXT_WIDTH", std::to_string(width)},
        {"FONT_FILE", request.font.substr(request.font.find_last_of(PathSeparators) + 1)},
        {"NOTICE",
            request.copyright.empty() ? "(no notice was given to hanfont; see the font's own)" : request.copyright}};

    PrepareFolder(folder, request.force);
    CreateFolder(fs::path(source).parent_path());
    WriteCPair(source, header, pair);
    for (const auto& [file, pattern] : files) {
        CreateFolder(fs::path(file).parent_path());
        WriteOutput(file, "library file", FillTemplate(pattern, values));
    }
}

} // namespace hanfont
