/*
 * Paints glyph bitmaps into a grid of pixels and turns that grid into a PNG or terminal text.
 * TextPicture and SheetPicture build a Picture by calling Draw for each glyph, the first from the
 * code points DecodeUtf8 returns, the second from the font's cells in file order. SheetText draws
 * the same cells in strips that fit the terminal. HalfBlocks and Ascii tell only ink from the
 * rest, while WritePng keeps all four kinds of pixel as greys. Problems leave as a Failure, except
 * inside EncodePng, which returns false because libpng jumps out of its errors.
 */
#include "picture.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <png.h>

namespace hanview {

namespace {

constexpr int SlotsPerRow = 28; // the widest glyph set
constexpr int SetRows = hangul::SetCount;
// PNGs are written with a palette of the four kinds of pixel, two bits each.
constexpr int PaletteBits = 2;
// Two bits hold 0 to 3, so every index a pixel can be written with has a palette entry.
constexpr int PaletteSize = 4;
constexpr int PixelsPerByte = 8 / PaletteBits;

// Length in characters, not bytes. The maximum is updated at each character, so a last line
// without a newline counts too: "ab" and "abc" on two lines give 3. Empty text gives 0, a width
// WritePng refuses.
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

std::uint8_t Grey(Pixel pixel)
{
    switch (pixel) {
    case Pixel::Ink:
        return 0;
    case Pixel::Grid:
        return 160;
    case Pixel::Unused:
        return 208;
    case Pixel::Background:
        break;
    }
    return 255;
}

// The glyph sets in file order: first cell and number of cells.
struct SetSpan {
    // Index into the font's cells. SheetPicture shows at most SlotsPerRow cells of a set, so a
    // larger set would be cut short there.
    int firstCell;
    int cells;
    std::string name;
};

// One span for each set, group by group. SheetPicture takes the span at index row for each of its
// SetRows rows, so the list must have at least that many. The names run parallel to hangul::Groups
// and must keep its order and length.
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

} // namespace

// Sets ink only and leaves clear pixels as they are, so the background has to be painted before
// the glyph.
void Picture::Draw(const Rows& glyph, const CellSize& size, int x, int y, int scale)
{
    for (int r = 0; r < size.height; ++r) {
        for (int c = 0; c < size.width; ++c) {
            // The leftmost pixel is bit 15: column 0 tests 0x8000, column 3 tests 0x1000.
            if ((glyph[static_cast<std::size_t>(r)] & (0x8000U >> c)) == 0) {
                continue;
            }
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    // At scale 4 with x = 10, column 2 fills x from 18 to 21.
                    Set(x + c * scale + dx, y + r * scale + dy, Pixel::Ink);
                }
            }
        }
    }
}

std::u32string DecodeUtf8(const std::string& text)
{
    const Failure malformed("text is not valid UTF-8", "");
    std::u32string decoded;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t codePoint = 0;
        if (lead < 0x80) {
            length = 1;
            codePoint = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1FU;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0FU;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07U;
        } else {
            // A continuation byte (0x80 to 0xBF) where a character should start, or a byte from
            // 0xF8 up, lands here.
            throw malformed;
        }
        // Checked before the continuation bytes are read, so a character cut off at the end of the
        // text is not read past it.
        if (i + static_cast<std::size_t>(length) > text.size()) {
            throw malformed;
        }
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                throw malformed;
            }
            // Each continuation byte adds six bits. For EA B0 80 the lead leaves 0xA, B0 makes it
            // 0x2B0, and 80 makes it 0xAC00, the first syllable.
            codePoint = codePoint << 6 | (next & 0x3FU);
        }
        // Overlong forms, surrogates and values past Unicode are not text.
        static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Smallest is indexed by length: C1 BF decodes to 0x7F, below the 0x80 that two bytes must
        // reach, and is refused.
        if (codePoint < Smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            throw malformed;
        }
        decoded.push_back(codePoint);
        i += static_cast<std::size_t>(length);
    }
    return decoded;
}

Picture TextPicture(const Font& font, const std::u32string& text, int scale)
{
    // One line more than there are newlines, so a text ending in a newline gets a blank last line.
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
        picture.Draw(GlyphOf(font, ch), font.size, column * glyphWidth, line * glyphHeight, scale);
        ++column;
    }
    return picture;
}

Picture SheetPicture(const Font& font, int scale)
{
    // Each slot includes one grid line on its right and one below; the extra 1 in the picture's
    // size is the left and top border. A 16x16 font at scale 4 has 65-pixel slots and a sheet 1 +
    // 28 * 65 = 1821 pixels wide.
    const int slotWidth = font.size.width * scale + 1;
    const int slotHeight = font.size.height * scale + 1;
    // The picture starts as all grid, and the fills below stop one pixel short of each slot's end,
    // so the lines are what remains uncovered.
    Picture picture(1 + SlotsPerRow * slotWidth, 1 + SetRows * slotHeight, Pixel::Grid);
    const auto spans = SetSpans();
    for (int row = 0; row < SetRows; ++row) {
        const SetSpan& span = spans[static_cast<std::size_t>(row)];
        for (int slot = 0; slot < SlotsPerRow; ++slot) {
            const int left = 1 + slot * slotWidth;
            const int top = 1 + row * slotHeight;
            const Pixel fill = slot < span.cells ? Pixel::Background : Pixel::Unused;
            for (int y = top; y < top + slotHeight - 1; ++y) {
                for (int x = left; x < left + slotWidth - 1; ++x) {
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
    // n glyphs with one-column gaps take n * (glyphWidth + 1) - 1 columns. For 80 columns and
    // 16-pixel glyphs that is 81 / 17 = 4, a strip 67 wide. At least 1 is kept even in a narrower
    // terminal, since a step of 0 would never end the loop below.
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

// Packs two pixel rows into each line of text, as a terminal's character cell is usually about
// twice as tall as wide. A height of 15 gives 8 lines.
std::string HalfBlocks(const Picture& picture)
{
    std::string text;
    for (int y = 0; y < picture.Height(); y += 2) {
        for (int x = 0; x < picture.Width(); ++x) {
            const bool top = picture.At(x, y) == Pixel::Ink;
            // With an odd height the last line has no lower row; the bound is tested first, so At
            // is not asked for it.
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

namespace {

// The initial text stands when libpng cannot create its structures and no handler has run. A fixed
// array needs no destructor, so a longjmp may pass it by.
struct PngMessage {
    char text[128] = "out of memory";
};

// libpng's own handler would print the message; keep it for ours.
extern "C" void KeepPngError(png_structp png, png_const_charp text)
{
    auto* message = static_cast<PngMessage*>(png_get_error_ptr(png));
    // Copied before the jump, and cut to 127 characters if longer.
    std::snprintf(message->text, sizeof message->text, "%s", text);
    // libpng requires that its error handler not return; this lands at the setjmp in EncodePng.
    png_longjmp(png, 1);
}

extern "C" void IgnorePngWarning(png_structp, png_const_charp) { }

// libpng reports errors by longjmp; this is the one frame that catches them,
// and it holds nothing that needs destroying.
bool EncodePng(const Picture& picture, std::FILE* out, std::vector<png_byte>& row, PngMessage& message)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, KeepPngError, IgnorePngWarning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Has to precede the first call below that can fail. Neither png nor info changes after it, so
    // both still hold their values when an error jumps back here to free them.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()), static_cast<png_uint_32>(picture.Height()),
        PaletteBits, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[PaletteSize];
    // Entry i is the grey of the Pixel with value i, which lets the rows below store a pixel's
    // value directly as its palette index.
    for (int i = 0; i < PaletteSize; ++i) {
        const std::uint8_t grey = Grey(static_cast<Pixel>(i));
        palette[i] = {grey, grey, grey};
    }
    png_set_PLTE(png, info, palette, PaletteSize);
    png_write_info(png, info);
    for (int y = 0; y < picture.Height(); ++y) {
        // Pixels are or-ed in, so bits of the row above would otherwise remain.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < picture.Width(); ++x) {
            const auto index = static_cast<unsigned>(picture.At(x, y));
            // The leftmost pixel takes the highest bits: x = 0 shifts by 6, x = 3 by 0, and x = 5
            // goes to byte 1 with a shift of 4.
            const int shift = 8 - PaletteBits * (x % PixelsPerByte + 1);
            row[static_cast<std::size_t>(x / PixelsPerByte)] |= static_cast<png_byte>(index << shift);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void WritePng(const Picture& picture, const std::string& path)
{
    // Checked before the file is opened, so an empty text does not create or truncate it.
    if (picture.Width() == 0 || picture.Height() == 0) {
        throw Failure("nothing to draw", path);
    }
    // Rounded up to whole bytes: 101 pixels need 26. The buffer lives here, not in EncodePng, so a
    // longjmp there skips no destructor.
    std::vector<png_byte> row(static_cast<std::size_t>((picture.Width() + PixelsPerByte - 1) / PixelsPerByte));
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        throw Failure(std::string("cannot create PNG (") + std::strerror(errno) + ")", path);
    }
    PngMessage message;
    const bool encoded = EncodePng(picture, out, row, message);
    // Closed even after a failed encoding. Buffered bytes may reach the disk only now, so a failed
    // close counts as a write error, but libpng's message comes first.
    const bool closed = std::fclose(out) == 0;
    if (!encoded) {
        throw Failure(std::string("cannot write PNG (") + message.text + ")", path);
    }
    if (!closed) {
        throw Failure("write error", path);
    }
}

} // namespace hanview
