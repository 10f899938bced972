#include "hanfont/picture.hpp"

#include <algorithm>

#include "hangul/utf8.hpp"

namespace hanfont {

namespace {

constexpr int SlotsPerRow = 28; // the widest glyph set

// A row of the sheet: its name and glyphs.
struct SheetRow {
    std::string name;
    std::vector<Glyph> glyphs;
};

// The glyph sets in file order, then the extra glyphs as one row.
std::vector<SheetRow> SheetRows(const Font& font, const std::vector<Glyph>& extra)
{
    std::vector<SheetRow> rows;
    const char* names[] = {"initial", "vowel", "final"};
    for (std::size_t g = 0; g < hangul::Groups.size(); ++g) {
        const auto& group = hangul::Groups[g];
        for (int set = 0; set < group.sets; ++set) {
            const int first = hangul::FirstCellOfSet(group, set);
            SheetRow row {std::string(names[g]) + " set " + std::to_string(set) + ": cells " + std::to_string(first)
                    + "-" + std::to_string(first + group.cellsPerSet - 1),
                {}};
            for (int c = first; c < first + group.cellsPerSet; ++c) {
                row.glyphs.push_back({font.size.width, font.cells[static_cast<std::size_t>(c)]});
            }
            rows.push_back(row);
        }
    }
    if (!extra.empty()) {
        rows.push_back({"Latin", extra});
    }
    return rows;
}

// Columns of the widest glyph.
int WidestGlyph(const Font& font, const std::vector<Glyph>& extra)
{
    int widest = font.size.width;
    for (const Glyph& glyph : extra) {
        widest = std::max(widest, glyph.width);
    }
    return widest;
}

} // namespace

void Picture::Draw(const Rows& glyph, const CellSize& size, int x, int y, int scale)
{
    for (int r = 0; r < size.height; ++r) {
        for (int c = 0; c < size.width; ++c) {
            if ((glyph[static_cast<std::size_t>(r)] & (0x8000U >> c)) == 0) {
                continue;
            }
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    Set(x + c * scale + dx, y + r * scale + dy, Pixel::Ink);
                }
            }
        }
    }
}

Picture TextPicture(const hangul::Typeface& typeface, const std::string& utf8, int scale)
{
    const std::u32string text = hangul::DecodeUtf8(utf8);
    std::vector<Glyph> glyphs;
    glyphs.reserve(text.size());
    int longest = 0;
    int current = 0;
    int lines = 1;
    for (char32_t ch : text) {
        if (ch == U'\n') {
            current = 0;
            ++lines;
            continue;
        }
        glyphs.push_back(typeface.GlyphOf(ch));
        current += glyphs.back().width;
        longest = std::max(longest, current);
    }
    const int height = typeface.Size().height;
    Picture picture(longest * scale, lines * height * scale);
    int x = 0;
    int y = 0;
    auto glyph = glyphs.begin();
    for (char32_t ch : text) {
        if (ch == U'\n') {
            x = 0;
            y += height * scale;
            continue;
        }
        picture.Draw(glyph->rows, {glyph->width, height}, x, y, scale);
        x += glyph->width * scale;
        ++glyph;
    }
    return picture;
}

Picture SheetPicture(const Font& font, const std::vector<Glyph>& extra, int scale)
{
    const int slotWidth = WidestGlyph(font, extra) * scale + 1;
    const int slotHeight = font.size.height * scale + 1;
    // Each sheet row in lines of at most SlotsPerRow glyphs.
    std::vector<std::vector<Glyph>> lines;
    for (const SheetRow& row : SheetRows(font, extra)) {
        for (std::size_t first = 0; first < row.glyphs.size(); first += SlotsPerRow) {
            const auto end
                = row.glyphs.begin() + static_cast<std::ptrdiff_t>(std::min(row.glyphs.size(), first + SlotsPerRow));
            lines.emplace_back(row.glyphs.begin() + static_cast<std::ptrdiff_t>(first), end);
        }
    }
    const int lineCount = static_cast<int>(lines.size());
    Picture picture(1 + SlotsPerRow * slotWidth, 1 + lineCount * slotHeight, Pixel::Grid);
    for (int line = 0; line < lineCount; ++line) {
        const auto& glyphs = lines[static_cast<std::size_t>(line)];
        for (int slot = 0; slot < SlotsPerRow; ++slot) {
            const int left = 1 + slot * slotWidth;
            const int top = 1 + line * slotHeight;
            const bool used = static_cast<std::size_t>(slot) < glyphs.size();
            for (int y = top; y < top + slotHeight - 1; ++y) {
                for (int x = left; x < left + slotWidth - 1; ++x) {
                    picture.Set(x, y, used ? Pixel::Background : Pixel::Unused);
                }
            }
            if (used) {
                const Glyph& glyph = glyphs[static_cast<std::size_t>(slot)];
                picture.Draw(glyph.rows, {glyph.width, font.size.height}, left, top, scale);
            }
        }
    }
    return picture;
}

std::string SheetText(const Font& font, const std::vector<Glyph>& extra, int scale, int columns)
{
    const int slotWidth = WidestGlyph(font, extra) * scale;
    const int perLine = std::max(1, (columns + 1) / (slotWidth + 1));
    std::string text;
    for (const SheetRow& row : SheetRows(font, extra)) {
        text += row.name + "\n";
        const int count = static_cast<int>(row.glyphs.size());
        for (int first = 0; first < count; first += perLine) {
            const int shown = std::min(perLine, count - first);
            Picture strip(shown * (slotWidth + 1) - 1, font.size.height * scale);
            for (int k = 0; k < shown; ++k) {
                const Glyph& glyph = row.glyphs[static_cast<std::size_t>(first + k)];
                strip.Draw(glyph.rows, {glyph.width, font.size.height}, k * (slotWidth + 1), 0, scale);
            }
            text += HalfBlocks(strip);
        }
    }
    return text;
}

std::string HalfBlocks(const Picture& picture)
{
    std::string text;
    for (int y = 0; y < picture.Height(); y += 2) {
        for (int x = 0; x < picture.Width(); ++x) {
            const bool top = picture.At(x, y) == Pixel::Ink;
            const bool bottom = y + 1 < picture.Height() && picture.At(x, y + 1) == Pixel::Ink;
            text += top ? (bottom ? "█" : "▀") : (bottom ? "▄" : " ");
        }
        text += '\n';
    }
    return text;
}

std::string Ascii(const Picture& picture)
{
    std::string text;
    text.reserve(static_cast<std::size_t>((picture.Width() + 1) * picture.Height()));
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            text += picture.At(x, y) == Pixel::Ink ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

} // namespace hanfont
