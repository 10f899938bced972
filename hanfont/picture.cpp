#include "hanfont/picture.hpp"

#include <algorithm>

#include "hangul/utf8.hpp"

namespace hanfont {

namespace {

int LongestLine(const std::u32string& text)
{
    int longest = 0;
    int current = 0;
    for (char32_t ch : text) {
        current = ch == U'\n' ? 0 : current + 1;
        longest = std::max(longest, current);
    }
    return longest;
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

Picture TextPicture(const Font& font, const std::string& utf8, int scale)
{
    const std::u32string text = hangul::DecodeUtf8(utf8);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), U'\n')) + 1;
    const int glyphWidth = font.size.width * scale;
    const int glyphHeight = font.size.height * scale;
    Picture picture(LongestLine(text) * glyphWidth, lines * glyphHeight);
    int column = 0;
    int line = 0;
    for (char32_t ch : text) {
        if (ch == U'\n') {
            column = 0;
            ++line;
            continue;
        }
        picture.Draw(hangul::GlyphOf(font, ch), font.size, column * glyphWidth, line * glyphHeight, scale);
        ++column;
    }
    return picture;
}

Picture SheetPicture(const Font& font, int scale)
{
    const SheetLayout layout {font.size, scale};
    Picture picture(layout.Width(), layout.Height(), Pixel::Grid);
    const auto spans = SetSpans();
    for (int row = 0; row < hangul::SetCount; ++row) {
        const SetSpan& span = spans[static_cast<std::size_t>(row)];
        for (int slot = 0; slot < SheetSlots; ++slot) {
            const int left = layout.Left(slot);
            const int top = layout.Top(row);
            const Pixel fill = slot < span.cells ? Pixel::Background : Pixel::Unused;
            for (int y = top; y < top + layout.SlotHeight() - 1; ++y) {
                for (int x = left; x < left + layout.SlotWidth() - 1; ++x) {
                    picture.Set(x, y, fill);
                }
            }
            if (slot < span.cells) {
                picture.Draw(font.cells[static_cast<std::size_t>(span.firstCell + slot)], font.size, left, top, scale);
            }
        }
    }
    return picture;
}

std::string SheetText(const Font& font, int scale, int columns)
{
    const int glyphWidth = font.size.width * scale;
    const int perLine = std::max(1, (columns + 1) / (glyphWidth + 1));
    std::string text;
    for (const SetSpan& span : SetSpans()) {
        text += span.name + ": cells " + std::to_string(span.firstCell) + "-"
            + std::to_string(span.firstCell + span.cells - 1) + "\n";
        for (int first = 0; first < span.cells; first += perLine) {
            const int count = std::min(perLine, span.cells - first);
            Picture strip(count * (glyphWidth + 1) - 1, font.size.height * scale);
            for (int k = 0; k < count; ++k) {
                strip.Draw(font.cells[static_cast<std::size_t>(span.firstCell + first + k)], font.size,
                    k * (glyphWidth + 1), 0, scale);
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
