// End-to-end tests of hanfont: BDF export checked through bdftopcf, text
// against compositions made here from the layout's tables, PNG sheets read
// back with libpng, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <png.h>
#include <string>
#include <vector>

#include "hangul/layout.hpp"
#include "support.hpp"

using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::ScratchDir;
using testsupport::WriteFile;

namespace {

const std::string Hanfont = HANFONT_PATH;
const std::string Glyrelay = GLYRELAY_PATH;
const std::string Pixpare = PIXPARE_PATH;
const std::string Sample = SAMPLE_FONT;
const std::string Bdftopcf = "/usr/bin/bdftopcf";

using Rows = std::vector<std::uint16_t>; // column 0 at bit 15

// A font's cells read straight from a full-size or reduced file.
struct Cells {
    int width;
    int height;
    std::vector<Rows> cells;
};

Cells ReadCells(const std::string& path, int width, int height)
{
    const Bytes data = ReadFile(path);
    const std::size_t rowBytes = width > 8 ? 2 : 1;
    EXPECT_EQ(data.size(), 360 * rowBytes * static_cast<std::size_t>(height));
    Cells font {width, height, {}};
    std::size_t at = 0;
    for (int c = 0; c < 360; ++c) {
        Rows rows;
        for (int r = 0; r < height; ++r, at += rowBytes) {
            rows.push_back(static_cast<std::uint16_t>(data[at] << 8 | (rowBytes == 2 ? data[at + 1] : 0)));
        }
        font.cells.push_back(rows);
    }
    return font;
}

Rows Compose(const Cells& font, char32_t codePoint)
{
    const auto cells = hangul::CellsOf(*hangul::Decompose(codePoint));
    Rows rows(static_cast<std::size_t>(font.height), 0);
    for (int cell : {cells.initial, cells.vowel, cells.final}) {
        for (std::size_t r = 0; cell >= 0 && r < rows.size(); ++r) {
            rows[r] |= font.cells[static_cast<std::size_t>(cell)][r];
        }
    }
    return rows;
}

// The glyphs of a PCF font by code point, as its tables give them.
class Pcf {
public:
    explicit Pcf(const Bytes& file)
        : data(file)
    {
        EXPECT_EQ(std::memcmp(data.data(), "\1fcp", 4), 0);
        const std::uint32_t tables = Lsb32(4);
        for (std::uint32_t t = 0; t < tables; ++t) {
            const std::size_t entry = 8 + 16 * t;
            offsets[Lsb32(entry)] = Lsb32(entry + 12);
        }
        ReadMetrics();
        ReadBitmaps();
        ReadEncodings();
    }

    struct Glyph {
        int width;
        int ascent;
        int descent;
        Rows rows; // each row left-aligned at bit 15
    };
    std::map<char32_t, Glyph> glyphs;

private:
    static constexpr std::uint32_t Metrics = 1 << 2;
    static constexpr std::uint32_t Bitmaps = 1 << 3;
    static constexpr std::uint32_t Encodings = 1 << 5;

    std::uint32_t Lsb32(std::size_t at) const
    {
        return static_cast<std::uint32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16 | data[at + 3] << 24);
    }
    std::uint32_t Int32(std::size_t at, std::uint32_t format) const
    {
        if ((format & 4) == 0) {
            return Lsb32(at);
        }
        return static_cast<std::uint32_t>(data[at] << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3]);
    }
    int Int16(std::size_t at, std::uint32_t format) const
    {
        const unsigned value = (format & 4) != 0 ? (data[at] << 8 | data[at + 1]) : (data[at] | data[at + 1] << 8);
        return static_cast<std::int16_t>(value);
    }

    struct Metric {
        int left, right, width, ascent, descent;
    };
    std::vector<Metric> metrics;
    std::vector<Rows> bitmaps;

    void ReadMetrics()
    {
        const std::size_t at = offsets.at(Metrics);
        const std::uint32_t format = Lsb32(at);
        if ((format & 0x100) != 0) {
            const int count = Int16(at + 4, format);
            for (int i = 0; i < count; ++i) {
                const std::size_t m = at + 6 + 5 * static_cast<std::size_t>(i);
                metrics.push_back(
                    {data[m] - 0x80, data[m + 1] - 0x80, data[m + 2] - 0x80, data[m + 3] - 0x80, data[m + 4] - 0x80});
            }
        } else {
            const std::uint32_t count = Int32(at + 4, format);
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::size_t m = at + 8 + 12 * i;
                metrics.push_back({Int16(m, format), Int16(m + 2, format), Int16(m + 4, format), Int16(m + 6, format),
                    Int16(m + 8, format)});
            }
        }
    }

    void ReadBitmaps()
    {
        const std::size_t at = offsets.at(Bitmaps);
        const std::uint32_t format = Lsb32(at);
        const std::uint32_t count = Int32(at + 4, format);
        EXPECT_EQ(count, metrics.size());
        const std::size_t pad = std::size_t {1} << (format & 3);
        const std::size_t unit = std::size_t {1} << ((format >> 4) & 3);
        const bool msbBit = (format & 8) != 0;
        const bool msbByte = (format & 4) != 0;
        const std::size_t start = at + 8 + 4 * count + 16;
        for (std::uint32_t g = 0; g < count; ++g) {
            const Metric& m = metrics[g];
            const auto width = static_cast<std::size_t>(m.right - m.left);
            const std::size_t stride = (width + 8 * pad - 1) / (8 * pad) * pad;
            const std::size_t glyphStart = start + Int32(at + 8 + 4 * g, format);
            Rows rows;
            for (int r = 0; r < m.ascent + m.descent; ++r) {
                std::uint32_t bits = 0;
                for (std::size_t col = 0; col < width; ++col) {
                    std::size_t byte = col / 8;
                    if (msbBit != msbByte && unit > 1) {
                        byte = byte / unit * unit + (unit - 1 - byte % unit);
                    }
                    const unsigned value = data[glyphStart + static_cast<std::size_t>(r) * stride + byte];
                    const bool ink = msbBit ? (value >> (7 - col % 8)) & 1 : (value >> (col % 8)) & 1;
                    bits |= (ink ? 1U : 0U) << (15 - col);
                }
                rows.push_back(static_cast<std::uint16_t>(bits));
            }
            bitmaps.push_back(rows);
        }
    }

    void ReadEncodings()
    {
        const std::size_t at = offsets.at(Encodings);
        const std::uint32_t format = Lsb32(at);
        const int minByte2 = Int16(at + 4, format);
        const int maxByte2 = Int16(at + 6, format);
        const int minByte1 = Int16(at + 8, format);
        const int maxByte1 = Int16(at + 10, format);
        const int perRow = maxByte2 - minByte2 + 1;
        for (int b1 = minByte1; b1 <= maxByte1; ++b1) {
            for (int b2 = minByte2; b2 <= maxByte2; ++b2) {
                const std::size_t slot = static_cast<std::size_t>((b1 - minByte1) * perRow + (b2 - minByte2));
                const int index = static_cast<std::uint16_t>(Int16(at + 14 + 2 * slot, format));
                if (index == 0xFFFF) {
                    continue;
                }
                const Metric& m = metrics.at(static_cast<std::size_t>(index));
                glyphs[static_cast<char32_t>(b1 << 8 | b2)]
                    = {m.width, m.ascent, m.descent, bitmaps[static_cast<std::size_t>(index)]};
            }
        }
    }

    const Bytes& data;
    std::map<std::uint32_t, std::size_t> offsets;
};

class HanfontTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string full = dir.Path("unifont16.fnt");

    void SetUp() override { ASSERT_EQ(RunProgram(Glyrelay, {Sample, full}).status, 0); }

    std::string Reduced(int width, int height)
    {
        const std::string path = dir.Path("unifont" + std::to_string(width) + "x" + std::to_string(height) + ".fnt");
        EXPECT_EQ(RunProgram(Pixpare, {full, path, std::to_string(width), std::to_string(height)}).status, 0);
        return path;
    }
};

TEST_F(HanfontTest, BdfLoadsInBdftopcfWithEverySyllableComposed)
{
    if (!testsupport::Exists(Bdftopcf)) {
        GTEST_SKIP() << "bdftopcf is not installed (Debian package xfonts-utils)";
    }
    struct Case {
        std::string label;
        std::string font;
        std::vector<std::string> sizeArgs;
        int width;
        int height;
    };
    const std::vector<Case> cases = {
        {"full-size", full, {}, 16, 16},
        {"IYAGI", Sample, {}, 16, 16},
        {"10x12", Reduced(10, 12), {"--size", "10x12"}, 10, 12},
        {"8x14", Reduced(8, 14), {"-s", "8x14"}, 8, 14},
    };
    for (const auto& c : cases) {
        const std::string bdf = dir.Path(c.label + ".bdf");
        std::vector<std::string> args = {"bdf", c.font, "-o", bdf};
        args.insert(args.end(), c.sizeArgs.begin(), c.sizeArgs.end());
        const auto exported = RunProgram(Hanfont, args);
        ASSERT_EQ(exported.status, 0) << c.label << ": " << exported.err;
        EXPECT_EQ(exported.out, "");

        const std::string pcf = dir.Path(c.label + ".pcf");
        const auto converted = RunProgram(Bdftopcf, {"-o", pcf, bdf});
        ASSERT_EQ(converted.status, 0) << c.label << ": " << converted.err;
        const Bytes pcfBytes = ReadFile(pcf);
        const Pcf loaded(pcfBytes);
        ASSERT_EQ(loaded.glyphs.size(), 11173U) << c.label;

        const Cells cells = ReadCells(c.font == Sample ? full : c.font, c.width, c.height);
        int mismatched = 0;
        for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp) {
            const auto& glyph = loaded.glyphs.at(cp);
            if (glyph.rows != Compose(cells, cp) || glyph.width != c.width
                || glyph.ascent + glyph.descent != c.height) {
                ++mismatched;
            }
        }
        EXPECT_EQ(mismatched, 0) << c.label;
        EXPECT_EQ(loaded.glyphs.at(U' ').rows, Rows(static_cast<std::size_t>(c.height), 0)) << c.label;
    }
}

// '#' and '.' for the pixels of rows, width columns.
std::vector<std::string> AsciiRows(const Rows& rows, int width)
{
    std::vector<std::string> lines;
    for (auto row : rows) {
        std::string line;
        for (int x = 0; x < width; ++x) {
            line += (row & (0x8000 >> x)) != 0 ? '#' : '.';
        }
        lines.push_back(line);
    }
    return lines;
}

TEST_F(HanfontTest, AsciiTextIsTheCompositionOfTheCells)
{
    for (const auto& [width, height] : std::vector<std::pair<int, int>> {{10, 12}, {8, 14}, {16, 16}}) {
        const std::string font = width == 16 ? full : Reduced(width, height);
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const auto outcome = RunProgram(Hanfont, {"text", font, "--size", size, "--ascii", "한글 A\n값"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;

        const Cells cells = ReadCells(font, width, height);
        const std::string blank(static_cast<std::size_t>(width), '.');
        std::vector<std::string> box(
            static_cast<std::size_t>(height), "#" + std::string(static_cast<std::size_t>(width - 2), '.') + "#");
        box.front() = box.back() = std::string(static_cast<std::size_t>(width), '#');
        const auto han = AsciiRows(Compose(cells, U'한'), width);
        const auto geul = AsciiRows(Compose(cells, U'글'), width);
        const auto gap = AsciiRows(Compose(cells, U'값'), width);
        std::string expected;
        for (std::size_t r = 0; r < static_cast<std::size_t>(height); ++r) {
            expected += han[r] + geul[r] + blank + box[r] + "\n";
        }
        // The second line is as wide as the first, background after its glyph.
        for (std::size_t r = 0; r < static_cast<std::size_t>(height); ++r) {
            expected += gap[r] + std::string(static_cast<std::size_t>(3 * width), '.') + "\n";
        }
        EXPECT_EQ(outcome.out, expected) << size;
    }
}

TEST_F(HanfontTest, HalfBlockTextPairsPixelRows)
{
    const auto outcome = RunProgram(Hanfont, {"text", Reduced(8, 14), "--size", "8x14", "가"});
    ASSERT_EQ(outcome.status, 0);
    const Rows ga = Compose(ReadCells(dir.Path("unifont8x14.fnt"), 8, 14), U'가');
    std::string expected;
    for (std::size_t r = 0; r < 14; r += 2) {
        for (int x = 0; x < 8; ++x) {
            const bool top = (ga[r] & (0x8000 >> x)) != 0;
            const bool bottom = (ga[r + 1] & (0x8000 >> x)) != 0;
            expected += top ? (bottom ? "█" : "▀") : (bottom ? "▄" : " ");
        }
        expected += "\n";
    }
    EXPECT_EQ(outcome.out, expected);
}

TEST_F(HanfontTest, SheetPngHasOneRowPerSetAndCellsWhereTheyBelong)
{
    const std::string png = dir.Path("sheet.png");
    const auto outcome = RunProgram(Hanfont, {"sheet", Reduced(10, 12), "--size", "10x12", "--scale", "3", "-o", png});
    ASSERT_EQ(outcome.status, 0) << outcome.err;

    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, png.c_str()), 0) << image.message;
    image.format = PNG_FORMAT_GRAY;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0) << image.message;
    const int slotWidth = 10 * 3 + 1;
    const int slotHeight = 12 * 3 + 1;
    ASSERT_EQ(image.width, static_cast<png_uint_32>(1 + 28 * slotWidth));
    ASSERT_EQ(image.height, static_cast<png_uint_32>(1 + 16 * slotHeight));
    auto at
        = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)]; };

    // Cell 183 is the second cell of the second vowel set: sheet row 9.
    const Cells cells = ReadCells(dir.Path("unifont10x12.fnt"), 10, 12);
    const Rows& cell = cells.cells[183];
    const int left = 1 + 1 * slotWidth;
    const int top = 1 + 9 * slotHeight;
    int inked = 0;
    for (int y = 0; y < 12 * 3; ++y) {
        for (int x = 0; x < 10 * 3; ++x) {
            const bool ink = (cell[static_cast<std::size_t>(y / 3)] & (0x8000 >> (x / 3))) != 0;
            inked += ink ? 1 : 0;
            ASSERT_EQ(at(left + x, top + y) == 0, ink) << x << "," << y;
        }
    }
    EXPECT_GT(inked, 0);
    const std::uint8_t grid = at(0, 0);
    EXPECT_NE(grid, 0);
    EXPECT_NE(grid, 255);
    EXPECT_EQ(at(left - 1, top + 5), grid);
    EXPECT_EQ(at(left + 5, top - 1), grid);
}

TEST_F(HanfontTest, Refusals)
{
    const std::string reduced = Reduced(10, 12);
    const std::string odd = dir.Path("odd.fnt");
    WriteFile(odd, Bytes(1000, 0));
    const std::string cut = dir.Path("cut.iyg");
    Bytes shortIyagi = ReadFile(Sample);
    shortIyagi.resize(5000);
    WriteFile(cut, shortIyagi);
    const std::string missing = dir.Path("missing.fnt");
    const std::string unwritable = dir.Path("no-such-folder/out.png");
    const std::string usage = "usage: hanfont sheet FONT [--size WxH] [--scale N] [-o OUT.png]\n"
                              "       hanfont text  FONT [--size WxH] [--scale N] [--ascii] [-o OUT.png] TEXT\n"
                              "       hanfont bdf   FONT [--size WxH] -o OUT.bdf\n"
                              "       hanfont reduce FONT WxH -o OUT [--method merge|decimate] [--report]\n"
                              "       hanfont sizes FONT [WxH ...] [-o OUT.png [--scale N] [--text TEXT]]\n"
                              "       hanfont --help | --version\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"sheet", reduced},
            "hanfont: length 8640 does not fit a 16x16 font (11520 bytes expected; --size 9x12 to 16x12 would fit): "
                + reduced + "\n"},
        {{"sheet", full, "--size", "8x14"},
            "hanfont: length 11520 does not fit a 8x14 font (5040 bytes expected; --size 9x16 to 16x16 would fit): "
                + full + "\n"},
        {{"text", odd, "가"}, "hanfont: length 1000 does not fit a 16x16 font (11520 bytes expected): " + odd + "\n"},
        {{"sheet", Sample, "--size", "10x12"}, "hanfont: an IYAGI font is 16x16, not 10x12: " + Sample + "\n"},
        {{"sheet", cut}, "hanfont: IYAGI font cut short: length 5000, at least 12928 expected: " + cut + "\n"},
        {{"sheet", missing}, "hanfont: No such file or directory: " + missing + "\n"},
        {{"sheet", full, "--size", "17x4"}, "hanfont: invalid size '17x4' (WxH, each from 1 to 16)\n" + usage},
        {{"sheet", full, "--size", "0x4"}, "hanfont: invalid size '0x4' (WxH, each from 1 to 16)\n" + usage},
        {{"sheet", full, "--size", "10"}, "hanfont: invalid size '10' (WxH, each from 1 to 16)\n" + usage},
        {{"sheet", full, "--scale", "0"}, "hanfont: invalid scale '0' (a whole number from 1 to 64)\n" + usage},
        {{"bdf", full}, "hanfont: bdf needs -o OUT.bdf\n" + usage},
        {{"text", full}, "hanfont: no text given\n" + usage},
        {{"text", full, "\xff"}, "hanfont: text is not valid UTF-8\n"},
        {{"draw", full}, "hanfont: unknown command 'draw'\n" + usage},
        {{}, "hanfont: no command given\n" + usage},
        {{"bdf", full, "-o", "/dev/full"}, "hanfont: cannot write BDF font (No space left on device): /dev/full\n"},
        {{"sheet", full, "-o", "/dev/full"}, "hanfont: cannot write PNG (No space left on device): /dev/full\n"},
        {{"sheet", full, "-o", unwritable},
            "hanfont: cannot create PNG (No such file or directory): " + unwritable + "\n"},
    };
    for (const auto& c : cases) {
        const auto outcome = RunProgram(Hanfont, c.args);
        const std::string label = c.args.empty() ? "no arguments" : c.args[0] + " " + c.args.back();
        EXPECT_EQ(outcome.status, 1) << label;
        EXPECT_EQ(outcome.err, c.err) << label;
        EXPECT_EQ(outcome.out, "") << label;
    }
    EXPECT_FALSE(testsupport::Exists(unwritable));
}

TEST_F(HanfontTest, HelpAndVersion)
{
    const auto help = RunProgram(Hanfont, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: hanfont sheet FONT", 0), 0U);
    EXPECT_EQ(help.err, "");
    const auto version = RunProgram(Hanfont, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("hanfont ") + HANFONT_VERSION + "\n");
}

} // namespace
