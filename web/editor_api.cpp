// SPDX-License-Identifier: MIT
// The C interface the editor page calls: one font being edited, its cells,
// the glyphs it composes, its reduction and its files, all through hangul/
// and hanfont's writers. Rows cross as 16-bit numbers, column 0 at bit 15.
// A call that can fail returns 0 and leaves its message for hf_error().
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include "hanfont/commands.hpp"
#include "hanfont/output.hpp"
#include "hangul/font.hpp"
#include "hangul/layout.hpp"
#include "hangul/legibility.hpp"
#include "hangul/reduce.hpp"
#include "hangul/typeface.hpp"
#include "hangul/utf8.hpp"

namespace {

// Unicode's conjoining jamo, in the font's order of initials, vowels and
// finals; the fillers make each show alone.
constexpr char32_t FirstInitialJamo = 0x1100;
constexpr char32_t FirstVowelJamo = 0x1161;
constexpr char32_t FirstFinalJamo = 0x11A8;
constexpr char32_t InitialFiller = 0x115F;
constexpr char32_t VowelFiller = 0x1160;

// Where the page's files live while a writer reads and writes them.
const std::string Scratch = "/tmp/";

struct Reduced {
    hangul::Reduction reduction;
    hangul::Font font;
    std::optional<hangul::Typeface> typeface; // of font, for the jamo and the box
    std::map<hangul::Rows, std::vector<char32_t>> byGlyph; // syllables of each reduced glyph
};

struct Editor {
    hangul::Font font;
    std::string name = "hanfont.fnt"; // the file the font came from, which names exports
    std::optional<hangul::Typeface> typeface; // of font; reset by every change
    std::optional<hangul::Syllables> syllables; // likewise
    std::optional<Reduced> reduced; // the last reduction; outlives changes until redone
    std::string error;
    std::vector<unsigned char> saved;
    std::string text; // the last text returned
};

Editor editor;

// The page's file system starts with a umask of 0777, which would leave the
// files the writers make unreadable to the next step.
const bool readableFiles = (umask(022), true);

void Changed()
{
    editor.typeface.reset();
    editor.syllables.reset();
}

const hangul::Typeface& CurrentTypeface()
{
    if (!editor.typeface) {
        editor.typeface.emplace(editor.font);
    }
    return *editor.typeface;
}

// Runs job, turning a failure into hf_error()'s text worded as hanfont
// words it after its name: what went wrong, then the file.
template <typename Job>
int Guarded(Job job)
{
    try {
        job();
        return 1;
    } catch (const hangul::Failure& failure) {
        editor.error = failure.File().empty() ? failure.what() : std::string(failure.what()) + ": " + failure.File();
    } catch (const std::bad_alloc&) {
        editor.error = "out of memory";
    }
    return 0;
}

bool ValidCell(int cell) { return cell >= 0 && cell < hangul::CellCount; }

// The group a cell lies in, or null.
const hangul::SetGroup* GroupOf(int cell)
{
    for (const hangul::SetGroup& group : hangul::Groups) {
        if (cell >= group.firstCell && cell < group.firstCell + hangul::CellsInGroup(group)) {
            return &group;
        }
    }
    return nullptr;
}

void CopyRows(const hangul::Rows& rows, std::uint16_t* out)
{
    std::copy(rows.begin(), rows.end(), out);
}

std::vector<unsigned char> ReadScratch(const std::string& path)
{
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw hangul::Failure("cannot read the written font", path);
    }
    unsigned char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
        bytes.insert(bytes.end(), block, block + got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        throw hangul::Failure("cannot read the written font", path);
    }
    return bytes;
}

// What an export command of hanfont writes for the font saved under its
// file's name: run writes the file named like the font with extension
// (a NAME.c also writes NAME.h), and the one with wanted is returned.
std::vector<unsigned char> Export(
    void (*run)(const hanfont::Request&), const std::string& extension, const std::string& wanted)
{
    std::string base = editor.name.substr(editor.name.find_last_of('/') + 1);
    base = base.empty() ? "hanfont.fnt" : base;
    const std::string stem = Scratch + base.substr(0, base.find('.'));
    hanfont::Request request;
    request.font = Scratch + base;
    request.output = stem + extension;
    if (!hangul::IsFullSize(editor.font.size)) {
        request.size = editor.font.size;
    }
    hanfont::WriteOutput(request.font, "font", hangul::EncodeCells(editor.font));
    struct Cleanup {
        std::vector<std::string> paths;
        ~Cleanup()
        {
            for (const std::string& path : paths) {
                std::remove(path.c_str());
            }
        }
    } cleanup {{request.font, request.output, stem + wanted}};
    run(request);
    return ReadScratch(stem + wanted);
}

const hangul::Syllables& CurrentSyllables()
{
    if (!editor.syllables) {
        editor.syllables.emplace(editor.font);
    }
    return *editor.syllables;
}

// Keeps a reduction of the font, with the glyphs it makes.
void Keep(const hangul::Reduction& reduction)
{
    Reduced reduced;
    reduced.reduction = reduction;
    reduced.font = hangul::Apply(editor.font, reduction.plan);
    reduced.typeface.emplace(reduced.font);
    for (char32_t cp = hangul::FirstSyllable; cp <= hangul::LastSyllable; ++cp) {
        reduced.byGlyph[hangul::GlyphOf(reduced.font, cp)].push_back(cp);
    }
    editor.reduced = std::move(reduced);
}

// A plan as numbers, for the page to carry between two instances of this
// module: method, fell back, then the row runs and the column runs, each as
// a count and the first, last and kept index of each run.
constexpr int PlanNumbers = 2 + 2 * (1 + 3 * hangul::CellSide);

void PutRuns(const hangul::Runs& runs, int*& out)
{
    *out++ = static_cast<int>(runs.size());
    for (const hangul::Span& run : runs) {
        *out++ = run.first;
        *out++ = run.last;
        *out++ = run.kept;
    }
}

// Runs that cover 0-15 in order, or a failure.
hangul::Runs TakeRuns(const int*& in, const int* end)
{
    const auto fail = [] { throw hangul::Failure("not a plan of runs over 16 rows or columns", ""); };
    if (in == end || *in < 1 || *in > hangul::CellSide || end - in < 1 + 3 * *in) {
        fail();
    }
    hangul::Runs runs(static_cast<std::size_t>(*in++));
    int next = 0;
    for (hangul::Span& run : runs) {
        run = {in[0], in[1], in[2]};
        in += 3;
        const bool keptInside = run.kept == hangul::Span::NoneKept || (run.kept >= run.first && run.kept <= run.last);
        if (run.first != next || run.last < run.first || run.last >= hangul::CellSide || !keptInside) {
            fail();
        }
        next = run.last + 1;
    }
    if (next != hangul::CellSide) {
        fail();
    }
    return runs;
}

// The font reduced by a plan, with its figures measured on the font as it is.
void KeepMeasured(const hangul::Plan& plan, bool fellBack)
{
    const hangul::CellSize size {static_cast<int>(plan.columns.size()), static_cast<int>(plan.rows.size())};
    hangul::Reduction reduction;
    reduction.plan = plan;
    reduction.figures = CurrentSyllables().Measure(plan);
    reduction.legibility = CurrentSyllables().Legible(plan);
    reduction.decimation.plan = hangul::DecimationPlan(size);
    reduction.decimation.figures = CurrentSyllables().Measure(reduction.decimation.plan);
    reduction.fellBack = fellBack;
    Keep(reduction);
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* hf_error() { return editor.error.c_str(); }

// Opens a font's bytes; size is "WxH" for a reduced font or empty; name is
// its file's name.
EMSCRIPTEN_KEEPALIVE int hf_open(const unsigned char* data, int length, const char* size, const char* name)
{
    return Guarded([&] {
        std::optional<hangul::CellSize> cellSize;
        if (*size != '\0') {
            cellSize = hangul::ParseCellSize(size);
            if (!cellSize) {
                throw hangul::Failure(std::string("invalid size '") + size + "' (WxH, each from 1 to 16)", "");
            }
        }
        const std::vector<unsigned char> bytes(data, data + length);
        editor.font = hangul::DecodeFont(bytes, cellSize, name);
        editor.name = name;
        editor.reduced.reset();
        Changed();
    });
}

// Opens a font file of the page's own file system (the bundled sample).
EMSCRIPTEN_KEEPALIVE int hf_open_file(const char* path)
{
    return Guarded([&] {
        editor.font = hangul::LoadFont(path, std::nullopt);
        editor.name = path;
        editor.reduced.reset();
        Changed();
    });
}

// A blank 16 x 16 font.
EMSCRIPTEN_KEEPALIVE void hf_new()
{
    editor.font = hangul::Font {};
    editor.name = "hanfont.fnt";
    editor.reduced.reset();
    Changed();
}

EMSCRIPTEN_KEEPALIVE int hf_width() { return editor.font.size.width; }
EMSCRIPTEN_KEEPALIVE int hf_height() { return editor.font.size.height; }
EMSCRIPTEN_KEEPALIVE int hf_cell_count() { return hangul::CellCount; }

// Group of a cell (0 initials, 1 vowels, 2 finals), or -1 for none.
EMSCRIPTEN_KEEPALIVE int hf_cell_group(int cell)
{
    const hangul::SetGroup* group = GroupOf(cell);
    return group == nullptr ? -1 : static_cast<int>(group - hangul::Groups.data());
}

// The set of its group a cell belongs to, from 0.
EMSCRIPTEN_KEEPALIVE int hf_cell_set(int cell)
{
    const hangul::SetGroup* group = GroupOf(cell);
    return group == nullptr ? -1 : (cell - group->firstCell) / group->cellsPerSet;
}

// The jamo a cell draws, as code points into out (room for 3); returns how
// many, 0 for a set's fill cell.
EMSCRIPTEN_KEEPALIVE int hf_cell_letter(int cell, std::uint32_t* out)
{
    const hangul::SetGroup* group = GroupOf(cell);
    if (group == nullptr) {
        return 0;
    }
    const auto index = static_cast<char32_t>((cell - group->firstCell) % group->cellsPerSet);
    if (index == 0) {
        return 0;
    }
    const std::u32string letters[] = {
        {FirstInitialJamo + index - 1, VowelFiller},
        {InitialFiller, FirstVowelJamo + index - 1},
        {InitialFiller, VowelFiller, FirstFinalJamo + index - 1},
    };
    const std::u32string& letter = letters[group - hangul::Groups.data()];
    std::copy(letter.begin(), letter.end(), out);
    return static_cast<int>(letter.size());
}

EMSCRIPTEN_KEEPALIVE int hf_cell(int cell, std::uint16_t* rows)
{
    if (!ValidCell(cell)) {
        editor.error = "no cell " + std::to_string(cell) + " (0 to 359)";
        return 0;
    }
    CopyRows(editor.font.cells[static_cast<std::size_t>(cell)], rows);
    return 1;
}

// Sets a cell's rows; pixels outside the cell's size are cleared.
EMSCRIPTEN_KEEPALIVE int hf_set_cell(int cell, const std::uint16_t* rows)
{
    if (!ValidCell(cell)) {
        editor.error = "no cell " + std::to_string(cell) + " (0 to 359)";
        return 0;
    }
    const int width = editor.font.size.width;
    const auto columns = static_cast<std::uint16_t>(0xFFFF << (hangul::CellSide - width));
    hangul::Rows& target = editor.font.cells[static_cast<std::size_t>(cell)];
    for (int r = 0; r < hangul::CellSide; ++r) {
        target[static_cast<std::size_t>(r)] = r < editor.font.size.height ? rows[r] & columns : 0;
    }
    Changed();
    return 1;
}

// The glyph the font shows for a code point; returns its width.
EMSCRIPTEN_KEEPALIVE int hf_glyph(std::uint32_t codePoint, std::uint16_t* rows)
{
    const hangul::Glyph glyph = CurrentTypeface().GlyphOf(codePoint);
    CopyRows(glyph.rows, rows);
    return glyph.width;
}

// The glyphs of count code points, 16 rows each.
EMSCRIPTEN_KEEPALIVE void hf_glyphs(const std::uint32_t* codePoints, int count, std::uint16_t* rows)
{
    const hangul::Typeface& typeface = CurrentTypeface();
    for (int i = 0; i < count; ++i) {
        CopyRows(typeface.GlyphOf(codePoints[i]).rows, rows + i * hangul::CellSide);
    }
}

// The syllables composed with a cell, in code point order, into out (room
// for every syllable); returns how many.
EMSCRIPTEN_KEEPALIVE int hf_syllables_of(int cell, std::uint32_t* out)
{
    int count = 0;
    for (char32_t cp = hangul::FirstSyllable; cp <= hangul::LastSyllable; ++cp) {
        const hangul::SyllableCells cells = hangul::CellsOf(*hangul::Decompose(cp));
        if (cells.initial == cell || cells.vowel == cell || cells.final == cell) {
            out[count++] = cp;
        }
    }
    return count;
}

EMSCRIPTEN_KEEPALIVE int hf_syllable_count() { return hangul::SyllableCount; }

// UTF-8 text as code points into out (room for length of them); returns
// how many, or -1 for malformed text.
EMSCRIPTEN_KEEPALIVE int hf_decode(const char* text, std::uint32_t* out)
{
    int count = -1;
    Guarded([&] {
        const std::u32string decoded = hangul::DecodeUtf8(text);
        std::copy(decoded.begin(), decoded.end(), out);
        count = static_cast<int>(decoded.size());
    });
    return count;
}


// Reduces the 16 x 16 font to width x height, by merging (method 0) or
// decimation (1), as hanfont reduce does.
EMSCRIPTEN_KEEPALIVE int hf_reduce(int width, int height, int method)
{
    return Guarded([&] {
        if (!hangul::IsFullSize(editor.font.size)) {
            throw hangul::Failure("only a 16x16 font is reduced, not " + hangul::SizeName(editor.font.size), "");
        }
        const std::string sizeName = std::to_string(width) + "x" + std::to_string(height);
        const auto size = hangul::ParseCellSize(sizeName);
        if (!size) {
            throw hangul::Failure("invalid size '" + sizeName + "' (WxH, each from 1 to 16)", "");
        }
        Keep(hangul::Reduce(CurrentSyllables(), *size, method == 0 ? hangul::Method::Merge : hangul::Method::Decimate));
    });
}

// The last reduction's runs applied to the font as it is now, and measured
// again: a merge search takes longer than an edit should wait.
EMSCRIPTEN_KEEPALIVE int hf_reapply()
{
    return Guarded([&] {
        if (editor.reduced && hangul::IsFullSize(editor.font.size)) {
            KeepMeasured(editor.reduced->reduction.plan, editor.reduced->reduction.fellBack);
        }
    });
}

// The last reduction's plan into out (room for hf_plan_numbers()); returns
// how many numbers, 0 without a reduction.
EMSCRIPTEN_KEEPALIVE int hf_plan_numbers() { return PlanNumbers; }
EMSCRIPTEN_KEEPALIVE int hf_plan(int* out)
{
    if (!editor.reduced) {
        return 0;
    }
    const hangul::Reduction& reduction = editor.reduced->reduction;
    int* at = out;
    *at++ = static_cast<int>(reduction.plan.method);
    *at++ = reduction.fellBack ? 1 : 0;
    PutRuns(reduction.plan.rows, at);
    PutRuns(reduction.plan.columns, at);
    return static_cast<int>(at - out);
}

// Reduces the 16 x 16 font by a plan hf_plan gave (found by another
// instance, off the page's thread).
EMSCRIPTEN_KEEPALIVE int hf_use_plan(const int* numbers, int count)
{
    return Guarded([&] {
        if (!hangul::IsFullSize(editor.font.size)) {
            throw hangul::Failure("only a 16x16 font is reduced, not " + hangul::SizeName(editor.font.size), "");
        }
        const int* in = numbers;
        const int* end = numbers + count;
        const int methods = static_cast<int>(hangul::Method::Auto) + 1;
        if (count < 2 || in[0] < 0 || in[0] >= methods || in[1] < 0 || in[1] > 1) {
            throw hangul::Failure("not a plan of runs over 16 rows or columns", "");
        }
        hangul::Plan plan;
        plan.method = static_cast<hangul::Method>(in[0]);
        const bool fellBack = in[1] == 1;
        in += 2;
        plan.rows = TakeRuns(in, end);
        plan.columns = TakeRuns(in, end);
        KeepMeasured(plan, fellBack);
    });
}

// Syllables sharing their glyph with another after the last reduction, and
// after decimation to its size.
EMSCRIPTEN_KEEPALIVE int hf_reduced_shared() { return editor.reduced ? editor.reduced->reduction.figures.sharedGlyphs : 0; }
EMSCRIPTEN_KEEPALIVE int hf_decimation_shared()
{
    return editor.reduced ? editor.reduced->reduction.decimation.figures.sharedGlyphs : 0;
}
EMSCRIPTEN_KEEPALIVE int hf_reduced_fell_back() { return editor.reduced && editor.reduced->reduction.fellBack; }
EMSCRIPTEN_KEEPALIVE int hf_reduced_width() { return editor.reduced ? editor.reduced->font.size.width : 0; }
EMSCRIPTEN_KEEPALIVE int hf_reduced_height() { return editor.reduced ? editor.reduced->font.size.height : 0; }

// Pairs of cells of one set that the last reduction made look alike,
// closest first, and each described as hanfont reduce --report does.
EMSCRIPTEN_KEEPALIVE int hf_close_pairs()
{
    return editor.reduced ? static_cast<int>(editor.reduced->reduction.legibility.closePairs.size()) : 0;
}
EMSCRIPTEN_KEEPALIVE const char* hf_close_pair(int i)
{
    editor.text = i >= 0 && i < hf_close_pairs()
        ? hangul::Describe(editor.reduced->reduction.legibility.closePairs[static_cast<std::size_t>(i)])
        : "";
    return editor.text.c_str();
}

// A glyph of the reduced font.
EMSCRIPTEN_KEEPALIVE void hf_reduced_glyph(std::uint32_t codePoint, std::uint16_t* rows)
{
    CopyRows(editor.reduced ? editor.reduced->typeface->GlyphOf(codePoint).rows : hangul::Rows {}, rows);
}

// The other syllables whose reduced glyph is this syllable's, into out (room
// for every syllable); returns how many.
EMSCRIPTEN_KEEPALIVE int hf_sharing(std::uint32_t codePoint, std::uint32_t* out)
{
    if (!editor.reduced || !hangul::Decompose(codePoint)) {
        return 0;
    }
    int count = 0;
    for (char32_t other : editor.reduced->byGlyph.at(hangul::GlyphOf(editor.reduced->font, codePoint))) {
        if (other != codePoint) {
            out[count++] = other;
        }
    }
    return count;
}

// Writes the font in format (full, iyagi, reduced, bdf, otb or ttf) into the
// buffer hf_saved_data() points at; returns its length, or -1.
EMSCRIPTEN_KEEPALIVE int hf_save(const char* format)
{
    const std::string name = format;
    const int ok = Guarded([&] {
        const std::pair<const char*, hangul::FontFormat> fontFormats[] = {
            {"full", hangul::FontFormat::Full},
            {"iyagi", hangul::FontFormat::Iyagi},
            {"reduced", hangul::FontFormat::Reduced},
        };
        const auto font = std::find_if(std::begin(fontFormats), std::end(fontFormats),
            [&](const auto& format) { return name == format.first; });
        if (font != std::end(fontFormats)) {
            editor.saved = hangul::EncodeFont(editor.font, font->second, "");
        } else if (name == "bdf") {
            editor.saved = Export(hanfont::RunBdf, ".bdf", ".bdf");
        } else if (name == "otb") {
            editor.saved = Export(hanfont::RunOtb, ".otb", ".otb");
        } else if (name == "ttf") {
            editor.saved = Export(hanfont::RunTtf, ".ttf", ".ttf");
        } else {
            throw hangul::Failure("unknown format '" + name + "' (full, iyagi, reduced, bdf, otb or ttf)", "");
        }
    });
    return ok ? static_cast<int>(editor.saved.size()) : -1;
}

EMSCRIPTEN_KEEPALIVE const unsigned char* hf_saved_data() { return editor.saved.data(); }

EMSCRIPTEN_KEEPALIVE const char* hf_name() { return editor.name.c_str(); }

} // extern "C"
