// SPDX-License-Identifier: MIT
// The TrueType, WOFF2 and web font exports: FreeType draws every glyph of
// the TrueType font in every load mode exactly as the BDF export holds it
// (whose glyphs hanfont_test checks against the layout), every syllable is a
// composite of exactly its cells, ots-sanitize (the browsers' sanitizer) and
// fontTools accept both fonts, Chromium draws the specimen's pangram as
// `hanfont text` does, and the names that do not fit are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "hangul/layout.hpp"
#include "support.hpp"
#include "support_png.hpp"
#ifndef _WIN32
#include "support_freetype.hpp"
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#endif

using testsupport::Bytes;
using testsupport::Hanfont;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::Sample;
using testsupport::SampleAscii;
using testsupport::SampleAt;
using testsupport::ScratchDir;
using testsupport::WriteFile;

namespace {

const std::string OtsSanitize = "/usr/bin/ots-sanitize";
const std::string Python = "/usr/bin/python3";
const std::string Chromium = "/usr/bin/chromium";
const std::string LvFontConv = LV_FONT_CONV;

// An export case: a font of one size, maybe with Latin glyphs.
struct Case {
    std::string label;
    std::string font;
    std::vector<std::string> args; // --size and --latin
    int width;
    int height;
};

class TtfTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string full = SampleAt(dir, 16, 16);

    // Runs hanfont FORMAT with args, expecting success and silence.
    std::string Export(const std::string& format, std::vector<std::string> args, const std::string& name)
    {
        const std::string path = dir.Path(name);
        args.insert(args.begin(), format);
        args.insert(args.end(), {"-o", path});
        const auto run = RunProgram(Hanfont, args);
        EXPECT_EQ(run.status, 0) << format << " " << name << ": " << run.err;
        EXPECT_EQ(run.out + run.err, "") << format << " " << name;
        return path;
    }

    std::vector<Case> Cases()
    {
        return {
            {"full-size", full, {}, 16, 16},
            {"IYAGI with Unifont ASCII", Sample, {"--latin", SampleAscii}, 16, 16},
            {"10x12", SampleAt(dir, 10, 12), {"--size", "10x12"}, 10, 12},
            {"5x7", SampleAt(dir, 5, 7), {"--size", "5x7"}, 5, 7},
        };
    }
};

#ifdef _WIN32
TEST_F(TtfTest, FreeTypeDrawsEveryGlyphInEveryModeAsTheBdfHoldsIt)
{
    GTEST_SKIP() << "needs FreeType, which this Windows build does not have";
}

TEST_F(TtfTest, EverySyllableIsACompositeOfExactlyItsCells)
{
    GTEST_SKIP() << "needs FreeType, which this Windows build does not have";
}

TEST_F(TtfTest, WebfontSaysThisBuildHasNoWoff2)
{
    const auto run = RunProgram(Hanfont, {"webfont", full, "-o", dir.Path("web")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "hanfont: this build of hanfont has no WOFF2 encoder (it is built without libwoff2)\n");
    EXPECT_FALSE(testsupport::Exists(dir.Path("web/index.html")));
}
#else
struct LoadMode {
    const char* name;
    FT_Int32 flags;
    FT_Render_Mode render;
};

// Every character of the charmap rendered at the font's pixel size. Gray
// modes must give only full and empty pixels: anything between is a blur.
testsupport::RenderedFont RenderOutlines(const std::string& path, int height, const LoadMode& mode)
{
    testsupport::RenderedFont font;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        font.error = "FreeType cannot open " + path;
    } else if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height)) != 0) {
        font.error = "not scalable to " + std::to_string(height) + " pixels";
    } else {
        font.family = face->family_name;
        font.scalable = true;
        font.ascent = static_cast<int>(face->size->metrics.ascender >> 6);
        font.descent = static_cast<int>(-face->size->metrics.descender >> 6);
        FT_UInt index = 0;
        for (FT_ULong cp = FT_Get_First_Char(face, &index); index != 0 && font.error.empty();
             cp = FT_Get_Next_Char(face, cp, &index)) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
            if (FT_Load_Glyph(face, index, mode.flags) != 0 || FT_Render_Glyph(face->glyph, mode.render) != 0) {
                font.error = std::string("cannot render ") + name;
                break;
            }
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            testsupport::RenderedGlyph glyph;
            glyph.advance = static_cast<int>(slot->advance.x >> 6);
            glyph.rows.assign(static_cast<std::size_t>(height), 0);
            for (unsigned r = 0; r < bitmap.rows && font.error.empty(); ++r) {
                const unsigned char* row = bitmap.buffer + static_cast<long>(r) * bitmap.pitch;
                for (unsigned c = 0; c < bitmap.width; ++c) {
                    bool ink = false;
                    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                        ink = (row[c / 8] & (0x80 >> (c % 8))) != 0;
                    } else if (row[c] == 0 || row[c] == 255) {
                        ink = row[c] == 255;
                    } else {
                        font.error = std::string(name) + ": a gray pixel (" + std::to_string(row[c]) + ")";
                        break;
                    }
                    const int x = slot->bitmap_left + static_cast<int>(c);
                    const int y = font.ascent - slot->bitmap_top + static_cast<int>(r);
                    if (ink && (x < 0 || x >= glyph.advance || x >= 16 || y < 0 || y >= height)) {
                        font.error = std::string(name) + ": ink outside the box";
                    } else if (ink) {
                        glyph.rows[static_cast<std::size_t>(y)] |= static_cast<std::uint16_t>(0x8000 >> x);
                    }
                }
            }
            font.glyphs[static_cast<char32_t>(cp)] = glyph;
        }
    }
    if (face != nullptr) {
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return font;
}

// How many glyphs differ from what is expected, naming the first.
std::string Differences(const testsupport::RenderedFont& got, const testsupport::RenderedFont& wanted)
{
    if (got.glyphs.size() != wanted.glyphs.size()) {
        return std::to_string(got.glyphs.size()) + " glyphs, " + std::to_string(wanted.glyphs.size()) + " expected";
    }
    int differing = 0;
    std::string first;
    for (const auto& [cp, glyph] : wanted.glyphs) {
        const auto found = got.glyphs.find(cp);
        if (found == got.glyphs.end() || !(found->second == glyph)) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
            first = first.empty() ? name : first;
            ++differing;
        }
    }
    return differing == 0 ? "" : std::to_string(differing) + " glyphs differ, the first " + first;
}

TEST_F(TtfTest, FreeTypeDrawsEveryGlyphInEveryModeAsTheBdfHoldsIt)
{
    const std::vector<LoadMode> modes = {
        {"default", FT_LOAD_DEFAULT, FT_RENDER_MODE_NORMAL},
        {"light", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_LIGHT},
        {"mono", FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO},
        {"no hinting", FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL},
    };
    for (const Case& c : Cases()) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), c.font);
        const auto bdf = testsupport::RenderWithFreeType(Export("bdf", args, "font.bdf"));
        ASSERT_EQ(bdf.error, "") << c.label;
        const std::string ttf = Export("ttf", args, "font.ttf");
        for (const LoadMode& mode : modes) {
            const auto got = RenderOutlines(ttf, c.height, mode);
            ASSERT_EQ(got.error, "") << c.label << ", " << mode.name;
            EXPECT_EQ(got.ascent, bdf.ascent) << c.label << ", " << mode.name;
            EXPECT_EQ(got.descent, bdf.descent) << c.label << ", " << mode.name;
            EXPECT_EQ(got.family, bdf.family) << c.label;
            EXPECT_EQ(Differences(got, bdf), "") << c.label << ", " << mode.name;
        }
    }
}

// A glyph by index, unscaled and unrendered: its components or its outline.
struct Structure {
    bool composite = false;
    std::vector<FT_Int> components;
    bool unmoved = true; // every component placed at 0, 0 by x and y values
};

TEST_F(TtfTest, EverySyllableIsACompositeOfExactlyItsCells)
{
    for (const Case& c : Cases()) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), c.font);
        const std::string ttf = Export("ttf", args, "font.ttf");
        // The cells as the font file stores them.
        const testsupport::Cells cells = testsupport::ReadCells(c.font == Sample ? full : c.font, c.width, c.height);
        auto cellRows = [&](int cell) { return cells.cells.at(static_cast<std::size_t>(cell)); };
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Face(library, ttf.c_str(), 0, &face), 0) << c.label;
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(c.height)), 0);
        const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
        auto structure = [&](FT_UInt index) {
            Structure s;
            EXPECT_EQ(FT_Load_Glyph(face, index, FT_LOAD_NO_RECURSE | FT_LOAD_NO_SCALE), 0);
            s.composite = face->glyph->format == FT_GLYPH_FORMAT_COMPOSITE;
            for (FT_UInt i = 0; s.composite && i < face->glyph->num_subglyphs; ++i) {
                FT_Int component = 0;
                FT_UInt flags = 0;
                FT_Int x = 0;
                FT_Int y = 0;
                FT_Matrix matrix {};
                EXPECT_EQ(FT_Get_SubGlyph_Info(face->glyph, i, &component, &flags, &x, &y, &matrix), 0);
                s.components.push_back(component);
                s.unmoved = s.unmoved && (flags & FT_SUBGLYPH_FLAG_ARGS_ARE_XY_VALUES) != 0 && x == 0 && y == 0
                    && (flags & (FT_SUBGLYPH_FLAG_SCALE | FT_SUBGLYPH_FLAG_XY_SCALE | FT_SUBGLYPH_FLAG_2X2)) == 0;
            }
            return s;
        };
        auto drawn = [&](FT_Int index) {
            testsupport::GlyphRows rows(static_cast<std::size_t>(c.height), 0);
            EXPECT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(index), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            for (unsigned r = 0; r < bitmap.rows; ++r) {
                for (unsigned x = 0; x < bitmap.width; ++x) {
                    if ((bitmap.buffer[static_cast<long>(r) * bitmap.pitch + x / 8] & (0x80 >> (x % 8))) != 0) {
                        const int y = ascent - face->glyph->bitmap_top + static_cast<int>(r);
                        rows.at(static_cast<std::size_t>(y))
                            |= static_cast<std::uint16_t>(0x8000 >> (face->glyph->bitmap_left + static_cast<int>(x)));
                    }
                }
            }
            return rows;
        };
        std::map<int, FT_Int> glyphOfCell;
        std::map<FT_Int, int> cellOfGlyph;
        int wrong = 0;
        std::string first;
        for (char32_t cp = hangul::FirstSyllable; cp <= hangul::LastSyllable; ++cp) {
            const auto cellsOf = hangul::CellsOf(*hangul::Decompose(cp));
            std::vector<int> inked;
            for (int cell : {cellsOf.initial, cellsOf.vowel, cellsOf.final}) {
                const auto rows = cell >= 0 ? cellRows(cell) : testsupport::GlyphRows {};
                if (std::any_of(rows.begin(), rows.end(), [](std::uint16_t row) { return row != 0; })) {
                    inked.push_back(cell);
                }
            }
            const Structure s = structure(FT_Get_Char_Index(face, cp));
            bool right = s.composite == !inked.empty() && s.unmoved && s.components.size() == inked.size();
            for (std::size_t i = 0; right && i < inked.size(); ++i) {
                const FT_Int id = s.components[i];
                const auto known = glyphOfCell.find(inked[i]);
                if (known == glyphOfCell.end()) {
                    // A cell's glyph is met the first time: a simple glyph
                    // of the cell's pixels, and no other cell's.
                    right = !structure(static_cast<FT_UInt>(id)).composite && drawn(id) == cellRows(inked[i])
                        && cellOfGlyph.count(id) == 0;
                    glyphOfCell[inked[i]] = id;
                    cellOfGlyph[id] = inked[i];
                } else {
                    right = known->second == id;
                }
            }
            if (!right) {
                char name[16];
                std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
                first = first.empty() ? name : first;
                ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << c.label << ": the first " << first;
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
}

TEST_F(TtfTest, OtsSanitizeAndFontToolsAcceptTheTtfAndTheWoff2)
{
    if (!testsupport::Exists(OtsSanitize)
        || RunProgram(Python, {"-c", "import fontTools.ttLib"}).status != 0) {
        GTEST_SKIP() << "needs ots-sanitize (opentype-sanitizer) and fontTools (python3-fonttools)";
    }
    const std::vector<std::string> args
        = {Sample, "--latin", SampleAscii, "--family", "Han Test", "--copyright", "\xC2\xA9 2026 \xED\x95\x9C"};
    const std::string ttf = Export("ttf", args, "font.ttf");
    const std::string woff2 = Export("woff2", args, "font.woff2");
    // Every table decompiled; read back: an em of 16 units a pixel, the
    // Wansung and Johab code pages, every syllable a composite, every left
    // side bearing the glyph's xMin, the copyright, a hinting program, and
    // one gasp range of grid fitting without smoothing.
    const std::string script = R"(
import sys
from fontTools.ttLib import TTFont
for path in sys.argv[1:]:
    font = TTFont(path)
    for tag in font.keys():
        font[tag]
    head, os2, glyf = font['head'], font['OS/2'], font['glyf']
    cmap = font.getBestCmap()
    composites = sum(1 for cp in range(0xAC00, 0xD7A4) if glyf[cmap[cp]].isComposite())
    bearings = sum(1 for name in font.getGlyphOrder()
                   if glyf[name].numberOfContours != 0 and font['hmtx'][name][1] != glyf[name].xMin)
    print(font.flavor, sorted(font.keys()), head.unitsPerEm % 16, os2.ulCodePageRange1 >> 19 & 5,
          composites, bearings, font['name'].getDebugName(0), len(font['prep'].program.getBytecode()) > 0,
          font['gasp'].gaspRange)
)";
    const auto run = RunProgram(Python, {"-c", script, ttf, woff2});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string tables = "['GlyphOrder', 'OS/2', 'cmap', 'gasp', 'glyf', 'head', 'hhea', 'hmtx', 'loca', "
                               "'maxp', 'name', 'post', 'prep'] 0 5 11172 0 \xC2\xA9 2026 \xED\x95\x9C True {65535: 5}\n";
    EXPECT_EQ(run.out, "None " + tables + "woff2 " + tables);
    for (const std::string& path : {ttf, woff2}) {
        const auto sanitized = RunProgram(OtsSanitize, {path, dir.Path("sanitized.ttf")});
        EXPECT_EQ(sanitized.status, 0) << path << ": " << sanitized.out << sanitized.err;
    }
}

TEST_F(TtfTest, WebfontWritesTheFontsAStyleSheetAndASpecimen)
{
    const std::vector<std::string> args
        = {Sample, "--latin", SampleAscii, "--family", "Han Web", "--copyright", "(c) 2026 <Han> & co"};
    const std::string web = dir.Path("web");
    std::vector<std::string> webArgs = args;
    webArgs.insert(webArgs.begin(), "webfont");
    webArgs.insert(webArgs.end(), {"-o", web});
    const auto run = RunProgram(Hanfont, webArgs);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(ReadFile(web + "/HanWeb.ttf"), ReadFile(Export("ttf", args, "font.ttf")));
    EXPECT_EQ(ReadFile(web + "/HanWeb.woff2"), ReadFile(Export("woff2", args, "font.woff2")));
    const Bytes cssBytes = ReadFile(web + "/font.css");
    const std::string css(cssBytes.begin(), cssBytes.end());
    const auto woff2At = css.find("url(\"HanWeb.woff2\") format(\"woff2\")");
    const auto ttfAt = css.find("url(\"HanWeb.ttf\") format(\"truetype\")");
    EXPECT_NE(css.find("@font-face"), std::string::npos) << css;
    EXPECT_NE(css.find("font-family: \"Han Web\";"), std::string::npos) << css;
    EXPECT_NE(woff2At, std::string::npos) << css;
    EXPECT_NE(ttfAt, std::string::npos) << css;
    EXPECT_LT(woff2At, ttfAt) << css;
    EXPECT_NE(css.find("font-display: swap;"), std::string::npos) << css;
    const Bytes htmlBytes = ReadFile(web + "/index.html");
    const std::u32string html = [&] {
        std::u32string decoded;
        for (std::size_t i = 0; i < htmlBytes.size();) {
            const unsigned lead = htmlBytes[i];
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            char32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
            for (std::size_t k = 1; k < length; ++k) {
                cp = cp << 6 | (htmlBytes[i + k] & 0x3F);
            }
            decoded += cp;
            i += length;
        }
        return decoded;
    }();
    std::map<char32_t, int> count;
    for (char32_t cp : html) {
        ++count[cp];
    }
    int missing = 0;
    for (char32_t cp = 0x3131; cp <= 0xD7A3; cp = cp == 0x3163 ? 0xAC00 : cp + 1) {
        missing += count[cp] < 2 ? 1 : 0; // at the pixel size and twice it
    }
    EXPECT_EQ(missing, 0);
    const std::string text(htmlBytes.begin(), htmlBytes.end());
    EXPECT_NE(text.find("<link rel=\"stylesheet\" href=\"font.css\">"), std::string::npos);
    EXPECT_NE(text.find("(c) 2026 &lt;Han&gt; &amp; co"), std::string::npos);
    EXPECT_NE(text.find("font-size: 16px"), std::string::npos);
    EXPECT_NE(text.find("font-size: 32px"), std::string::npos);
}

TEST_F(TtfTest, WebfontReplacesNoInputAndWritesNothingWhenItWouldOrCannot)
{
    const std::string web = dir.Path("web");
    std::filesystem::create_directory(web);
    const std::string font = web + "/index.html";
    WriteFile(font, ReadFile(full));
    const std::string latin = web + "/font.css";
    WriteFile(latin, ReadFile(SampleAscii));
    const std::string plainFile = dir.Path("plain");
    WriteFile(plainFile, {1, 2, 3});
    struct Refusal {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Refusal> cases = {
        {{"webfont", font, "-o", web}, "hanfont: output and input are the same file: " + web + "/index.html\n"},
        {{"webfont", full, "--latin", latin, "-o", web},
            "hanfont: output and input are the same file: " + web + "/font.css\n"},
        {{"webfont", full, "-o", plainFile},
            "hanfont: cannot create the web font folder (File exists): " + plainFile + "\n"},
        {{"webfont", full}, ""},
    };
    for (const Refusal& c : cases) {
        const auto run = RunProgram(Hanfont, c.args);
        EXPECT_EQ(run.status, 1) << c.args.back();
        if (!c.err.empty() && !testsupport::OnWindows) {
            EXPECT_EQ(run.err, c.err) << c.args.back();
        }
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(web)) {
            files.push_back(entry.path().filename().string());
        }
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, std::vector<std::string>({"font.css", "index.html"})) << c.args.back();
    }
    EXPECT_EQ(ReadFile(font), ReadFile(full));
    EXPECT_EQ(ReadFile(latin), ReadFile(SampleAscii));
    EXPECT_EQ(ReadFile(plainFile), Bytes({1, 2, 3}));
}

// Chromium loads the folder's style sheet from disk and draws the pangram
// of the specimen, in the specimen's style, at the font's pixel size.
TEST_F(TtfTest, ChromiumDrawsTheSpecimensPangramAsHanfontTextDoes)
{
    if (!testsupport::Exists(Chromium)) {
        GTEST_SKIP() << "needs chromium";
    }
    const std::string web = dir.Path("web");
    ASSERT_EQ(RunProgram(Hanfont, {"webfont", Sample, "--latin", SampleAscii, "-o", web}).status, 0);
    const Bytes specimenBytes = ReadFile(web + "/index.html");
    const std::string specimen(specimenBytes.begin(), specimenBytes.end());
    const std::string opening = "<p class=\"pixels\" id=\"pangram\">";
    const auto pangramAt = specimen.find(opening);
    const auto styleAt = specimen.find("<style>");
    ASSERT_NE(pangramAt, std::string::npos);
    ASSERT_NE(styleAt, std::string::npos);
    const std::string pangram = specimen.substr(
        pangramAt + opening.size(), specimen.find("</p>", pangramAt) - pangramAt - opening.size());
    const std::string style = specimen.substr(styleAt, specimen.find("</style>") + 8 - styleAt);
    const std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" "
                             "href=\"font.css\">"
        + style + "<style>body { margin: 0; } .pixels { margin: 0; white-space: pre; }</style></head><body>"
        + "<p class=\"pixels\">" + pangram + "</p></body></html>";
    WriteFile(web + "/pangram.html", Bytes(page.begin(), page.end()));

    const std::string drawn = dir.Path("text.png");
    ASSERT_EQ(RunProgram(Hanfont, {"text", Sample, "--latin", SampleAscii, "--scale", "1", "-o", drawn, pangram}).status, 0);
    const testsupport::GrayPicture text = testsupport::ReadGray(drawn);
    ASSERT_GT(text.width, 0U);
    const std::string shot = dir.Path("shot.png");
    const int width = static_cast<int>(text.width) + 64;
    const int height = 48;
    std::vector<std::string> args = {"--headless", "--disable-gpu", "--hide-scrollbars", "--force-device-scale-factor=1",
        "--window-size=" + std::to_string(width) + "," + std::to_string(height), "--virtual-time-budget=5000",
        "--screenshot=" + shot, "file://" + web + "/pangram.html"};
    if (geteuid() == 0) {
        args.insert(args.begin(), "--no-sandbox"); // Chromium's sandbox refuses to run as root
    }
    const auto run = RunProgram(Chromium, args);
    ASSERT_EQ(run.status, 0) << run.err;
    const testsupport::GrayPicture screen = testsupport::ReadGray(shot);
    ASSERT_EQ(screen.width, static_cast<std::uint32_t>(width));
    // Ink where the text has ink, by the 50 % threshold; none anywhere else.
    int differing = 0;
    std::string first;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool wanted = x < static_cast<int>(text.width) && y < static_cast<int>(text.height) && text.At(x, y) < 128;
            if ((screen.At(x, y) < 128) != wanted) {
                first = first.empty() ? std::to_string(x) + "," + std::to_string(y) : first;
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels differ, the first at x,y " << first;
}

// LVGL's converter draws each glyph with FreeType, given --autohint-off (by
// default it forces FreeType's autohinter, which no font can prevent), and
// writes C source: the glyphs' bits row after row in one array, and a record
// of box and offset for each glyph in code point order.
TEST_F(TtfTest, LvFontConvGivesTheGlyphsTheBdfHolds)
{
    if (!testsupport::Exists(LvFontConv)) {
        GTEST_SKIP() << "needs lv_font_conv (npm, installed into tests/npm by .ci/run)";
    }
    // Every Latin glyph, jamo and the box, and all 28 finals after two
    // vowels for every initial consonant: the converter takes minutes for
    // all 11,172 syllables.
    std::vector<std::string> ranges = {"-r", "0x20-0x7E", "-r", "0x3131-0x3163", "-r", "0xFFFD"};
    std::vector<char32_t> codePoints;
    for (char32_t cp = 0x20; cp <= 0x7E; ++cp) {
        codePoints.push_back(cp);
    }
    for (char32_t cp = 0x3131; cp <= 0x3163; ++cp) {
        codePoints.push_back(cp);
    }
    for (int initial = 0; initial < hangul::Initials; ++initial) {
        for (const int vowel : {initial % hangul::Vowels, (initial * 5 + 7) % hangul::Vowels}) {
            const char32_t first = hangul::FirstSyllable + static_cast<char32_t>(588 * initial + 28 * vowel);
            ranges.insert(ranges.end(), {"-r", std::to_string(first) + "-" + std::to_string(first + 27)});
            for (char32_t cp = first; cp < first + 28; ++cp) {
                codePoints.push_back(cp);
            }
        }
    }
    codePoints.push_back(0xFFFD);
    std::sort(codePoints.begin(), codePoints.end());
    codePoints.erase(std::unique(codePoints.begin(), codePoints.end()), codePoints.end());

    for (const Case& c : Cases()) {
        if (c.label != "IYAGI with Unifont ASCII" && c.label != "10x12") {
            continue;
        }
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), c.font);
        const auto bdf = testsupport::RenderWithFreeType(Export("bdf", args, "font.bdf"));
        const std::string ttf = Export("ttf", args, "font.ttf");
        const std::string source = dir.Path("font.c");
        std::vector<std::string> convert = {"--size", std::to_string(c.height), "--bpp", "1", "--format", "lvgl",
            "--no-compress", "--no-prefilter", "--font", ttf, "--autohint-off", "-o", source};
        convert.insert(convert.end(), ranges.begin(), ranges.end());
        const auto run = RunProgram(LvFontConv, convert);
        ASSERT_EQ(run.status, 0) << c.label << ": " << run.err;
        const Bytes sourceBytes = ReadFile(source);
        const std::string text(sourceBytes.begin(), sourceBytes.end());

        const auto bitmapAt = text.find("glyph_bitmap[] = {");
        ASSERT_NE(bitmapAt, std::string::npos);
        std::vector<unsigned> bits;
        for (auto at = text.find("0x", bitmapAt); at < text.find("};", bitmapAt); at = text.find("0x", at + 2)) {
            bits.push_back(static_cast<unsigned>(std::stoul(text.substr(at, 4), nullptr, 16)));
        }
        std::map<char32_t, testsupport::RenderedGlyph> glyphs;
        auto at = text.find("/* id = 0 reserved */");
        ASSERT_NE(at, std::string::npos);
        for (char32_t cp : codePoints) {
            if (bdf.glyphs.count(cp) == 0) {
                continue; // without Latin glyphs, U+0021-U+007E
            }
            at = text.find("{.bitmap_index", at);
            ASSERT_NE(at, std::string::npos) << c.label;
            unsigned index = 0;
            int advance = 0;
            int width = 0;
            int height = 0;
            int x = 0;
            int y = 0;
            ASSERT_EQ(std::sscanf(text.c_str() + at,
                          "{.bitmap_index = %u, .adv_w = %d, .box_w = %d, .box_h = %d, .ofs_x = %d, .ofs_y = %d}",
                          &index, &advance, &width, &height, &x, &y),
                6);
            ++at;
            testsupport::RenderedGlyph glyph {advance / 16, testsupport::GlyphRows(static_cast<std::size_t>(c.height), 0)};
            const int top = bdf.ascent - y - height;
            for (int bit = 0; bit < width * height; ++bit) {
                const std::size_t byte = index + static_cast<std::size_t>(bit / 8);
                if (byte < bits.size() && (bits[byte] & (0x80U >> (bit % 8))) != 0) {
                    glyph.rows.at(static_cast<std::size_t>(top + bit / width))
                        |= static_cast<std::uint16_t>(0x8000 >> (x + bit % width));
                }
            }
            glyphs[cp] = glyph;
        }
        int differing = 0;
        std::string first;
        for (const auto& [cp, glyph] : glyphs) {
            if (!(bdf.glyphs.at(cp) == glyph)) {
                char name[16];
                std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
                first = first.empty() ? name : first;
                ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << c.label << ": the first " << first;
        EXPECT_EQ(text.find("{.bitmap_index", at), std::string::npos) << c.label << ": more glyphs than asked for";
    }
}
#endif

TEST_F(TtfTest, NamesTooLongForTheNameTableAreRefusedAndALongOneIsKeptWhole)
{
    // Every format holds what the BDF holds (the manual page's limits): far
    // past them, each of these is refused on the command line.
    struct Refused {
        std::string label;
        std::vector<std::string> args;
        std::string refusal;
    };
    const std::vector<Refused> refused = {
        {"copyright of 65,536 bytes in UTF-16", {"--copyright", std::string(32768, 'c')},
            "hanfont: copyright text of 32768 bytes is too long (at most 1000 bytes of UTF-8, each '\"' counting "
            "twice)\n"},
        {"family four times past 65,535 bytes", {"--family", std::string(11000, 'F')},
            "hanfont: family of 11000 characters is too long (at most 55, as an OpenType PostScript name holds)\n"},
    };
    for (const std::string format : {"ttf", "otb", "woff2"}) {
        for (const Refused& r : refused) {
            if (testsupport::OnWindows && r.args[1].size() > 32767) {
                continue; // a Windows command line holds at most 32,767 characters
            }
            std::vector<std::string> args = {format, full, "-o", dir.Path("long." + format)};
            args.insert(args.end(), r.args.begin(), r.args.end());
            const auto run = RunProgram(Hanfont, args);
            EXPECT_EQ(run.status, 1) << format << ", " << r.label;
            EXPECT_EQ(run.err, r.refusal + "Try 'hanfont " + format + " --help'.\n") << format << ", " << r.label;
            EXPECT_FALSE(testsupport::Exists(dir.Path("long." + format))) << format << ", " << r.label;
        }
    }
#ifndef _WIN32
    // The longest copyright fits, and FreeType reads all of it back.
    const std::string copyright(1000, 'c');
    const std::string ttf = Export("ttf", {full, "--copyright", copyright}, "long.ttf");
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, ttf.c_str(), 0, &face), 0);
    std::string read;
    for (FT_UInt i = 0; i < FT_Get_Sfnt_Name_Count(face); ++i) {
        FT_SfntName name {};
        if (FT_Get_Sfnt_Name(face, i, &name) == 0 && name.name_id == TT_NAME_ID_COPYRIGHT) {
            for (FT_UInt b = 1; b < name.string_len; b += 2) {
                read += static_cast<char>(name.string[b]);
            }
        }
    }
    EXPECT_EQ(read, copyright);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
#endif
}

} // namespace
