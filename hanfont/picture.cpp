#include "hanfont/picture.hpp"

#include <algorithm>

#include "hangul/utf8.hpp"

namespace hanfont {

namespace {

// The widest glyph's width, at least the cell's.
int WidestGlyph(const Font& font, const std::vector<Glyph>& latin)
{
    int widest = font.size.width;
    for (const Glyph& glyph : latin) {
        widest = std::max(widest, glyph.width);
    }
    return widest;
}

// The glyphs of a sheet row: a set's cells, or SheetSlots Latin glyphs.
std::vector<Glyph> RowGlyphs(const Font& font, const std::vector<Glyph>& latin, int row)
{
    const auto spans = SetSpans();
    if (row < hangul::SetCount) {
        const SetSpan& span = spans[static_cast<std::size_t>(row)];
        std::vector<Glyph> glyphs;
        for (int c = span.firstCell; c < span.firstCell + span.cells; ++c) {
            glyphs.push_back({font.size.width, font.cells[static_cast<std::size_t>(c)]});
        }
        return glyphs;
    }
    const auto first = static_cast<std::size_t>(row - hangul::SetCount) * SheetSlots;
    const auto last = std::min(latin.size(), first + SheetSlots);
    return {latin.begin() + static_cast<std::ptrdiff_t>(first), latin.begin() + static_cast<std::ptrdiff_t>(last)};
}

} // namespace

std::vector<SetSpan> SetSpans()
{
    std::vector<SetSpan> spans;
    const char* names[] = {"initial", "vowel", "final"};
    for (std::size_t g = 0; g < hangul::Groups.size(); ++g) {
        const auto& group = hangul::Groups[g];
        for (int set = 0; set < group.sets; ++set) {
            spans.push_back({hangul::FirstCellOfSet(group, set), group.cellsPerSet,
                std::string(names[g]) + " set " + std::to_string(set)});
        }
    }
    return spans;
}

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
    for (char32_t ch : text) {
        if (ch == U'\n') {
            current = 0;
            continue;
        }
        glyphs.push_back(typeface.GlyphOf(ch));
        current += glyphs.back().width;
        longest = std::max(longest, current);
    }
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), U'\n')) + 1;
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

Picture SheetPicture(const Font& font, const std::vector<Glyph>& latin, int scale)
{
    const int latinRows = static_cast<int>((latin.size() + SheetSlots - 1) / SheetSlots);
    const SheetLayout layout {font.size, scale, latinRows, WidestGlyph(font, latin)};
    Picture picture(layout.Width(), layout.Height(), Pixel::Grid);
    for (int row = 0; row < hangul::SetCount + latinRows; ++row) {
        const std::vector<Glyph> glyphs = RowGlyphs(font, latin, row);
        for (int slot = 0; slot < SheetSlots; ++slot) {
            const int left = layout.Left(slot);
            const int top = layout.Top(row);
            const bool used = static_cast<std::size_t>(slot) < glyphs.size();
            for (int y = top; y < top + layout.SlotHeight() - 1; ++y) {
                for (int x = left; x < left + layout.SlotWidth() - 1; ++x) {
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

std::string SheetText(const Font& font, const std::vector<Glyph>& latin, int scale, int columns)
{
    const int slotWidth = WidestGlyph(font, latin) * scale;
    const int perLine = std::max(1, (columns + 1) / (slotWidth + 1));
    const auto spans = SetSpans();
    std::string text;
    for (int row = 0; row < hangul::SetCount + (latin.empty() ? 0 : 1); ++row) {
        // The Latin glyphs as one section, however many sheet rows they fill.
        const std::vector<Glyph> glyphs = row < hangul::SetCount ? RowGlyphs(font, latin, row) : latin;
        if (row < hangul::SetCount) {
            const SetSpan& span = spans[static_cast<std::size_t>(row)];
            text += span.name + ": cells " + std::to_string(span.firstCell) + "-"
                + std::to_string(span.firstCell + span.cells - 1) + "\n";
        } else {
            text += "Latin glyphs\n";
        }
        const int count = static_cast<int>(glyphs.size());
        for (int first = 0; first < count; first += perLine) {
            const int shown = std::min(perLine, count - first);
            Picture strip(shown * (slotWidth + 1) - 1, font.size.height * scale);
            for (int k = 0; k < shown; ++k) {
                const Glyph& glyph = glyphs[static_cast<std::size_t>(first + k)];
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
