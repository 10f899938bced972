// SPDX-License-Identifier: MIT
#include "hangul/font.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace hangul {

namespace {

// Nothing of this family comes near this; it bounds what is read.
constexpr std::size_t LargestFile = 1 << 20;
constexpr std::size_t PipeBytes = 1 << 14; // more than any font of the family
constexpr int NarrowWidth = 8; // widths up to this use one byte a row
std::size_t FileBytes(const CellSize& size)
{
    return CellCount * RowBytes(size) * static_cast<std::size_t>(size.height);
}

std::vector<unsigned char> ReadWhole(const std::string& path)
{
    const InputFile file = OpenInput(path);
    std::FILE* in = file.get();
    // A regular file's length sizes the buffer, one byte more to see the end;
    // a pipe or a growing file gets more room as it fills it.
    struct stat info { };
    std::size_t room = PipeBytes;
    if (fstat(fileno(in), &info) == 0 && S_ISREG(info.st_mode)) {
        room = static_cast<std::size_t>(std::min<off_t>(info.st_size, LargestFile)) + 1;
    }
    std::vector<unsigned char> data(room);
    std::size_t got = 0;
    for (;;) {
        got += std::fread(data.data() + got, 1, data.size() - got, in);
        if (got < data.size() || data.size() > LargestFile) {
            break;
        }
        data.resize(std::min(2 * data.size(), LargestFile + 1));
    }
    if (std::ferror(in) != 0) {
        throw Failure(std::string("cannot read font (") + std::strerror(errno) + ")", path);
    }
    if (got > LargestFile) {
        throw Failure("too large for a font of this family", path);
    }
    data.resize(got);
    return data;
}

// The --size values under which a file of this length would load.
std::string SizesThatFit(std::size_t length)
{
    if (length == 0 || length % CellCount != 0) {
        return "";
    }
    const std::size_t cellBytes = length / CellCount;
    std::string fits;
    auto add = [&fits](const std::string& range) { fits += (fits.empty() ? "" : " or ") + range; };
    if (cellBytes <= static_cast<std::size_t>(CellSide)) {
        add("--size 1x" + std::to_string(cellBytes) + " to 8x" + std::to_string(cellBytes));
    }
    if (cellBytes % 2 == 0 && cellBytes / 2 <= static_cast<std::size_t>(CellSide)) {
        add("--size 9x" + std::to_string(cellBytes / 2) + " to 16x" + std::to_string(cellBytes / 2));
    }
    return fits;
}

Font FromIyagi(const std::vector<unsigned char>& data, const std::string& path)
{
    if (data.size() < IyagiMinimumBytes) {
        throw Failure("IYAGI font cut short: length " + std::to_string(data.size()) + ", at least "
                + std::to_string(IyagiMinimumBytes) + " expected",
            path);
    }
    Font font;
    for (int c = 0; c < CellCount; ++c) {
        const std::size_t offset = IyagiOffsetOfCell(c);
        for (std::size_t r = 0; r < font.cells[0].size(); ++r) {
            font.cells[static_cast<std::size_t>(c)][r]
                = static_cast<std::uint16_t>(data[offset + 2 * r] << 8 | data[offset + 2 * r + 1]);
        }
    }
    // As glyrelay converts it: every set starts with the blank fill cell.
    for (const auto& group : Groups) {
        for (int set = 0; set < group.sets; ++set) {
            font.cells[static_cast<std::size_t>(FirstCellOfSet(group, set))] = Rows {};
        }
    }
    return font;
}

Font FromCells(const std::vector<unsigned char>& data, const CellSize& size)
{
    Font font;
    font.size = size;
    const std::size_t rowBytes = RowBytes(size);
    std::size_t at = 0;
    for (auto& cell : font.cells) {
        for (int r = 0; r < size.height; ++r) {
            const unsigned high = data[at];
            const unsigned low = rowBytes == 2 ? data[at + 1] : 0U;
            cell[static_cast<std::size_t>(r)] = static_cast<std::uint16_t>(high << 8 | low);
            at += rowBytes;
        }
    }
    return font;
}

} // namespace

InputFile OpenInput(const std::string& path)
{
    InputFile file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (file == nullptr) {
        throw Failure(std::strerror(errno), path);
    }
    return file;
}

std::size_t RowBytes(const CellSize& size) { return size.width > NarrowWidth ? 2 : 1; }

std::string SizeName(const CellSize& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

std::optional<int> ParseNumber(const std::string& text, int lowest, int highest)
{
    // No more digits than highest has: this also keeps stoi from overflowing.
    if (text.empty() || text.size() > std::to_string(highest).size()
        || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int value = std::stoi(text);
    if (value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

std::optional<CellSize> ParseCellSize(const std::string& text)
{
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    const auto width = ParseNumber(text.substr(0, x), 1, CellSide);
    const auto height = ParseNumber(text.substr(x + 1), 1, CellSide);
    if (!width || !height) {
        return std::nullopt;
    }
    return CellSize {*width, *height};
}

Font LoadFont(const std::string& path, std::optional<CellSize> size) { return DecodeFont(ReadWhole(path), size, path); }

Font DecodeFont(const std::vector<unsigned char>& data, std::optional<CellSize> size, const std::string& path)
{
    const bool iyagi
        = data.size() >= IyagiHeaderLength && std::memcmp(data.data(), IyagiHeader, IyagiHeaderLength) == 0;
    const CellSize wanted = size.value_or(CellSize {});
    if (iyagi) {
        CheckFormatHolds(FontFormat::Iyagi, wanted, path);
        return FromIyagi(data, path);
    }
    if (data.size() != FileBytes(wanted)) {
        std::string what = "length " + std::to_string(data.size()) + " does not fit a " + SizeName(wanted) + " font ("
            + std::to_string(FileBytes(wanted)) + " bytes expected";
        const std::string fits = SizesThatFit(data.size());
        what += fits.empty() ? ")" : "; " + fits + " would fit)";
        throw Failure(what, path);
    }
    return FromCells(data, wanted);
}

std::vector<unsigned char> EncodeCells(const Font& font)
{
    const std::size_t rowBytes = RowBytes(font.size);
    std::vector<unsigned char> data;
    data.reserve(FileBytes(font.size));
    for (const Rows& cell : font.cells) {
        for (int r = 0; r < font.size.height; ++r) {
            const std::uint16_t row = cell[static_cast<std::size_t>(r)];
            data.push_back(static_cast<unsigned char>(row >> 8));
            if (rowBytes == 2) {
                data.push_back(static_cast<unsigned char>(row & 0xFF));
            }
        }
    }
    return data;
}

FontFormat DefaultFormat(const CellSize& size) { return IsFullSize(size) ? FontFormat::Full : FontFormat::Reduced; }

void CheckFormatHolds(FontFormat format, const CellSize& size, const std::string& file)
{
    if (IsFullSize(size) || format == FontFormat::Reduced) {
        return;
    }
    throw Failure(
        std::string(format == FontFormat::Iyagi ? "an IYAGI" : "a full-size") + " font is 16x16, not " + SizeName(size),
        file);
}

std::vector<unsigned char> EncodeFont(const Font& font, FontFormat format, const std::string& file)
{
    CheckFormatHolds(format, font.size, file);
    return format == FontFormat::Iyagi ? EncodeIyagi(font) : EncodeCells(font);
}

std::vector<unsigned char> EncodeIyagi(const Font& font)
{
    CheckFormatHolds(FontFormat::Iyagi, font.size, "");
    std::vector<unsigned char> data(IyagiFullBytes, 0);
    std::copy(IyagiHeader, IyagiHeader + IyagiHeaderLength, data.begin());
    for (int c = 0; c < CellCount; ++c) {
        const std::size_t offset = IyagiOffsetOfCell(c);
        for (std::size_t r = 0; r < CellSide; ++r) {
            data[offset + 2 * r] = static_cast<unsigned char>(font.cells[c][r] >> 8);
            data[offset + 2 * r + 1] = static_cast<unsigned char>(font.cells[c][r] & 0xFF);
        }
    }
    return data;
}

Rows GlyphOf(const Font& font, char32_t codePoint)
{
    if (codePoint == U' ') {
        return Rows {};
    }
    const auto jamo = Decompose(codePoint);
    if (!jamo) {
        // A hollow box over the whole cell.
        const int width = font.size.width;
        const int height = font.size.height;
        const auto full = static_cast<std::uint16_t>(0xFFFF << (CellSide - width));
        const auto sides = static_cast<std::uint16_t>(0x8000U | (0x8000U >> (width - 1)));
        Rows box {};
        for (int r = 0; r < height; ++r) {
            box[static_cast<std::size_t>(r)] = r == 0 || r == height - 1 ? full : sides;
        }
        return box;
    }
    return ComposedGlyph(font, CellsOf(*jamo));
}

Rows ComposedGlyph(const Font& font, const SyllableCells& cells)
{
    Rows glyph = font.cells[static_cast<std::size_t>(cells.initial)];
    for (int cell : {cells.vowel, cells.final}) {
        if (cell < 0) {
            continue;
        }
        const Rows& part = font.cells[static_cast<std::size_t>(cell)];
        for (std::size_t r = 0; r < glyph.size(); ++r) {
            glyph[r] = static_cast<std::uint16_t>(glyph[r] | part[r]);
        }
    }
    return glyph;
}

} // namespace hangul
