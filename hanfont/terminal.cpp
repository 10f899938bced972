// SPDX-License-Identifier: MIT
#include "hanfont/terminal.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "hanfont/output.hpp"
#include "hanfont/platform.hpp"

namespace hanfont {

namespace {

constexpr int DefaultColumns = 80;
constexpr long MaxColumns = LargestColumns;

[[noreturn]] void CannotWriteStandardOutput()
{
    throw StandardOutputFailure(std::string("cannot write to standard output (") + std::strerror(errno) + ")", "");
}

// Text gathered in one buffer, sized once, and written whenever it fills.
class TextWriter {
public:
    explicit TextWriter(std::FILE* out)
        : out_(out)
    {
        buffer_.reserve(Capacity);
    }

    void Put(const char* text, std::size_t size)
    {
        if (buffer_.size() + size > Capacity) {
            Flush();
        }
        buffer_.append(text, size);
    }
    void Put(const std::string& text) { Put(text.data(), text.size()); }
    void Put(char ch) { Put(&ch, 1); }

    void Flush()
    {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size() || std::fflush(out_) != 0) {
            CannotWriteStandardOutput();
        }
        buffer_.clear();
    }

private:
    static constexpr std::size_t Capacity = 1 << 16;
    std::FILE* out_;
    std::string buffer_;
};

void HalfBlocks(const Picture& picture, TextWriter& writer)
{
    const int bits = picture.BitsPerPixel();
    const auto line = [&](const std::uint8_t* top, const std::uint8_t* bottom) {
        for (std::uint64_t x = 0; x < picture.Width(); ++x) {
            const bool up = PixelAt(top, x, bits) == Pixel::Ink;
            const bool down = bottom != nullptr && PixelAt(bottom, x, bits) == Pixel::Ink;
            writer.Put(up ? (down ? "█" : "▀") : (down ? "▄" : " "), up || down ? 3 : 1);
        }
        writer.Put('\n');
    };
    // A row waiting for the one below it.
    std::vector<std::uint8_t> pending(static_cast<std::size_t>(picture.RowBytes()));
    bool waiting = false;
    picture.Draw([&](const std::uint8_t* row, std::uint64_t times) {
        if (waiting && times > 0) {
            line(pending.data(), row);
            waiting = false;
            --times;
        }
        for (; times >= 2; times -= 2) {
            line(row, row);
        }
        if (times == 1) {
            std::copy(row, row + pending.size(), pending.begin());
            waiting = true;
        }
    });
    if (waiting) {
        line(pending.data(), nullptr);
    }
}

} // namespace

void FlushStandardOutput()
{
    if (std::fflush(stdout) != 0) {
        CannotWriteStandardOutput();
    }
}

void Print(const std::string& text)
{
    TextWriter writer(stdout);
    writer.Put(text);
    writer.Flush();
}

int TerminalColumns()
{
    if (const int columns = WindowColumns(); columns > 0) {
        return std::min(columns, static_cast<int>(MaxColumns));
    }
    if (const char* columns = std::getenv("COLUMNS")) {
        char* end = nullptr;
        // Too large a number comes back as LONG_MAX and is clamped.
        const long value = std::strtol(columns, &end, 10);
        if (end != columns && *end == '\0' && value > 0) {
            return static_cast<int>(std::min(value, MaxColumns));
        }
    }
    return DefaultColumns;
}

void PrintHalfBlocks(const Picture& picture, std::FILE* out)
{
    TextWriter writer(out);
    HalfBlocks(picture, writer);
    writer.Flush();
}

void PrintAscii(const Picture& picture, std::FILE* out)
{
    TextWriter writer(out);
    const int bits = picture.BitsPerPixel();
    picture.Draw([&](const std::uint8_t* row, std::uint64_t times) {
        for (std::uint64_t k = 0; k < times; ++k) {
            for (std::uint64_t x = 0; x < picture.Width(); ++x) {
                writer.Put(PixelAt(row, x, bits) == Pixel::Ink ? '#' : '.');
            }
            writer.Put('\n');
        }
    });
    writer.Flush();
}

void PrintSheet(const Font& font, const std::vector<Glyph>& latin, int scale, int columns, std::FILE* out)
{
    TextWriter writer(out);
    const int slotWidth = WidestGlyph(font, latin) * scale;
    const int perLine = std::max(1, (std::min(columns, static_cast<int>(MaxColumns)) + 1) / (slotWidth + 1));
    const auto spans = SetSpans();
    for (int row = 0; row < hangul::SetCount + (latin.empty() ? 0 : 1); ++row) {
        // The Latin glyphs as one section, however many sheet rows they fill.
        const std::vector<Glyph> glyphs = row < hangul::SetCount ? SheetRowGlyphs(font, latin, row) : latin;
        if (row < hangul::SetCount) {
            const SetSpan& span = spans[static_cast<std::size_t>(row)];
            writer.Put(span.name + ": cells " + std::to_string(span.firstCell) + "-"
                + std::to_string(span.firstCell + span.cells - 1) + "\n");
        } else {
            writer.Put("Latin glyphs\n");
        }
        const int count = static_cast<int>(glyphs.size());
        for (int first = 0; first < count; first += perLine) {
            const int shown = std::min(perLine, count - first);
            Picture strip;
            strip.StartBand(font.size.height, scale);
            for (int k = 0; k < shown; ++k) {
                const Glyph& glyph = glyphs[static_cast<std::size_t>(first + k)];
                strip.AddGlyph(glyph.rows, glyph.width);
                // Each glyph in a slot as wide as the widest, one blank column apart.
                const int after = slotWidth - glyph.width * scale + (k + 1 < shown ? 1 : 0);
                strip.AddFill(Pixel::Background, static_cast<std::uint64_t>(after));
            }
            HalfBlocks(strip, writer);
        }
    }
    writer.Flush();
}

} // namespace hanfont
