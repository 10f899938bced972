// SPDX-License-Identifier: MIT
// The BDF and .hex readers: one pass over the lines of the file, in a buffer
// of bounded size.
#include "hangul/bitmapfont.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

// KS X 1001 is decoded by iconv's EUC-KR, or on Windows by its code page 949,
// which holds EUC-KR as it is.
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include "hangul/font.hpp"

namespace hangul {

namespace {

constexpr int HexHeight = 16; // every .hex glyph is 16 rows high
constexpr int HexDescent = 2; // and by custom sits 2 rows below the baseline
constexpr char32_t LastCodePoint = 0x10FFFF;
constexpr std::size_t ReadChunk = 1 << 16;

// The lines of a stream, each without its line end (LF or CRLF).
class LineReader {
public:
    LineReader(std::FILE* file, const std::string& path)
        : path_(path)
        , file_(file)
    {
        buffer_.resize(MaxBitmapLine + ReadChunk);
    }

    // The next line, false at the end of the file.
    bool Next(std::string_view& line)
    {
        for (;;) {
            const char* start = buffer_.data() + begin_;
            const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
            if (newline != nullptr || (atEnd_ && begin_ < end_)) {
                const std::size_t length
                    = newline != nullptr ? static_cast<std::size_t>(newline - start) : end_ - begin_;
                begin_ += newline != nullptr ? length + 1 : length;
                ++number_;
                if (length > MaxBitmapLine) {
                    Fail("longer than " + std::to_string(MaxBitmapLine) + " bytes");
                }
                line = std::string_view(start, length);
                if (!line.empty() && line.back() == '\r') {
                    line.remove_suffix(1);
                }
                return true;
            }
            if (atEnd_) {
                return false;
            }
            if (end_ - begin_ > MaxBitmapLine) {
                ++number_;
                Fail("longer than " + std::to_string(MaxBitmapLine) + " bytes");
            }
            std::memmove(buffer_.data(), start, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
            const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
            if (std::ferror(file_) != 0) {
                throw Failure(std::string("cannot read font (") + std::strerror(errno) + ")", path_);
            }
            end_ += got;
            atEnd_ = got == 0;
        }
    }

    [[noreturn]] void FailAtEnd(const std::string& what) const { throw Failure(what, path_); }

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw Failure("line " + std::to_string(number_) + ": " + what, path_);
    }

private:
    std::string path_;
    std::FILE* file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    long number_ = 0;
};

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    return -1;
}

// Hex digits as a number; false when text is empty, too long for 32 bits,
// or not all hex.
bool ParseHex(std::string_view text, std::uint32_t& value)
{
    if (text.empty() || text.size() > 8) {
        return false;
    }
    value = 0;
    for (char ch : text) {
        const int digit = HexDigit(ch);
        if (digit < 0) {
            return false;
        }
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return true;
}

bool ParseInt(std::string_view text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The space-separated words of a line.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

// Sorts the glyphs and refuses a code point given twice.
void Finish(BitmapFont& font, const std::string& path)
{
    std::stable_sort(font.glyphs.begin(), font.glyphs.end(),
        [](const BitmapGlyph& a, const BitmapGlyph& b) { return a.codePoint < b.codePoint; });
    const auto twice = std::adjacent_find(font.glyphs.begin(), font.glyphs.end(),
        [](const BitmapGlyph& a, const BitmapGlyph& b) { return a.codePoint == b.codePoint; });
    if (twice != font.glyphs.end()) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(twice->codePoint));
        throw Failure(std::string("two glyphs for ") + code, path);
    }
}

bool Keeps(const CodeRange& keep, char32_t codePoint) { return codePoint >= keep.first && codePoint <= keep.last; }

// The code point of a .hex line "XXXX:DIGITS".
char32_t HexCode(std::string_view line, const LineReader& lines)
{
    const std::size_t colon = line.find(':');
    std::uint32_t code = 0;
    if (colon == std::string_view::npos || colon > 6 || !ParseHex(line.substr(0, colon), code)
        || code > LastCodePoint) {
        lines.Fail("not a .hex glyph (CODE:DIGITS)");
    }
    return code;
}

// The glyph of a .hex line: 16 rows of 2, 4, 6 or 8 hex digits each.
BitmapGlyph HexGlyph(std::string_view line, char32_t code, const LineReader& lines)
{
    const std::string_view digits = line.substr(line.find(':') + 1);
    const std::size_t perRow = digits.size() / HexHeight;
    if (digits.size() % HexHeight != 0 || perRow % 2 != 0 || perRow == 0 || perRow * 4 > MaxBitmapWidth) {
        lines.Fail("a .hex glyph has 32, 64, 96 or 128 digits, not " + std::to_string(digits.size()));
    }
    BitmapGlyph glyph;
    glyph.codePoint = code;
    glyph.width = static_cast<int>(perRow * 4);
    glyph.height = HexHeight;
    glyph.yOffset = -HexDescent;
    glyph.advance = glyph.width;
    glyph.rows.resize(HexHeight);
    for (std::size_t r = 0; r < HexHeight; ++r) {
        std::uint32_t row = 0;
        if (!ParseHex(digits.substr(r * perRow, perRow), row)) {
            lines.Fail("bad hex digit");
        }
        glyph.rows[r] = row << (MaxBitmapWidth - glyph.width);
    }
    return glyph;
}

BitmapFont ReadHex(LineReader& lines, std::string_view first, const CodeRange& keep, const std::string& path)
{
    BitmapFont font;
    font.ascent = HexHeight - HexDescent;
    font.descent = HexDescent;
    font.boxHeight = HexHeight;
    font.boxY = -HexDescent;
    std::string_view line = first;
    do {
        if (line.empty()) {
            continue;
        }
        const char32_t code = HexCode(line, lines);
        if (Keeps(keep, code)) {
            font.glyphs.push_back(HexGlyph(line, code, lines));
            font.boxWidth = std::max(font.boxWidth, font.glyphs.back().width);
        }
    } while (lines.Next(line));
    Finish(font, path);
    return font;
}

// A fresh state for each code, and false for a code EUC-KR lacks.
#ifndef _WIN32
bool IconvKsX1001(void* convert, char (&in)[2], char32_t& codePoint)
{
    unsigned char out[8] = {};
    char* from = in;
    auto* to = reinterpret_cast<char*>(out);
    std::size_t inLeft = sizeof in;
    std::size_t outLeft = sizeof out;
    const auto handle = static_cast<iconv_t>(convert);
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    if (iconv(handle, &from, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0
        || outLeft != sizeof out - 4) {
        return false;
    }
    codePoint = static_cast<char32_t>(out[0]) << 24 | static_cast<char32_t>(out[1]) << 16
        | static_cast<char32_t>(out[2]) << 8 | out[3];
    return true;
}
#endif

#ifdef _WIN32
constexpr UINT KoreanCodePage = 949;
#endif

std::string Lower(std::string text)
{
    for (char& ch : text) {
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    }
    return text;
}

// A property's string value; inside the quotes a quote is doubled.
std::string Unquoted(std::string_view value)
{
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return std::string(value);
    }
    std::string text;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        text += value[i];
        i += value[i] == '"' && value[i + 1] == '"' ? 1 : 0;
    }
    return text;
}

// What the header says before the glyphs.
struct BdfHeader {
    bool haveBox = false;
    bool haveAscent = false;
    bool haveDescent = false;
    std::string registry;
    std::string encoding;
};

void ReadNumbers(const std::vector<std::string_view>& words, std::size_t count, int* values, const LineReader& lines)
{
    if (words.size() < count + 1) {
        lines.Fail(std::string(words[0]) + " needs " + std::to_string(count) + " numbers");
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!ParseInt(words[i + 1], values[i])) {
            lines.Fail("not a number: " + std::string(words[i + 1]));
        }
    }
}

// Numbers in pixels, each within MaxBitmapMetric.
void ReadMetrics(const std::vector<std::string_view>& words, std::size_t count, int* values, const LineReader& lines)
{
    ReadNumbers(words, count, values, lines);
    for (std::size_t i = 0; i < count; ++i) {
        if (values[i] < -MaxBitmapMetric || values[i] > MaxBitmapMetric) {
            lines.Fail(std::string(words[0]) + " " + std::string(words[i + 1]) + " is out of range (at most "
                + std::to_string(MaxBitmapMetric) + " pixels either way)");
        }
    }
}

struct Box {
    int width;
    int height;
    int x;
    int y;
};

// FONTBOUNDINGBOX or BBX: width, height and the offsets of the bottom left.
Box ReadBox(const std::vector<std::string_view>& words, const LineReader& lines)
{
    int values[4];
    ReadMetrics(words, 4, values, lines);
    if (values[0] < 0 || values[1] < 0) {
        lines.Fail(std::string(words[0]) + " has a negative size");
    }
    return {values[0], values[1], values[2], values[3]};
}

// The lines from BITMAP to ENDCHAR.
void ReadBitmap(BitmapGlyph& glyph, LineReader& lines)
{
    const auto digits = static_cast<std::size_t>((glyph.width + 7) / 8 * 2);
    std::string_view line;
    glyph.rows.clear();
    for (int r = 0; r < glyph.height; ++r) {
        std::uint32_t row = 0;
        if (!lines.Next(line)) {
            lines.FailAtEnd("the file ends inside a bitmap");
        }
        // Some writers pad rows to more bytes than the width needs, and
        // leave them empty when it needs none.
        const bool blank = line.empty() && digits == 0;
        if (!blank && (line.size() < digits || line.size() % 2 != 0 || !ParseHex(line, row))) {
            lines.Fail("a bitmap row of " + std::to_string(glyph.width) + " pixels needs " + std::to_string(digits)
                + " hex digits, not '" + std::string(line) + "'");
        }
        // Left-aligned at bit 31; a blank row has nothing to shift (by 32).
        if (!line.empty()) {
            row <<= MaxBitmapWidth - 4 * static_cast<int>(line.size());
        }
        const std::uint32_t inside = glyph.width == 0 ? 0 : ~std::uint32_t {0} << (MaxBitmapWidth - glyph.width);
        glyph.rows.push_back(row & inside);
    }
    if (!lines.Next(line) || Words(line).empty() || Words(line)[0] != "ENDCHAR") {
        lines.Fail("ENDCHAR expected after " + std::to_string(glyph.height) + " bitmap rows");
    }
}

// The lines after STARTCHAR up to ENDCHAR; a glyph without BBX has the
// font's box.
void ReadBdfGlyph(BitmapFont& font, Charset& charset, const CodeRange& keep, LineReader& lines)
{
    BitmapGlyph glyph;
    glyph.width = font.boxWidth;
    glyph.height = font.boxHeight;
    glyph.xOffset = font.boxX;
    glyph.yOffset = font.boxY;
    glyph.advance = font.boxWidth;
    int code = -1;
    bool haveCode = false;
    std::string_view line;
    for (;;) {
        if (!lines.Next(line)) {
            lines.FailAtEnd("the file ends inside a glyph");
        }
        const auto field = Words(line);
        if (field.empty() || field[0] == "COMMENT") {
            continue;
        }
        if (field[0] == "ENCODING") {
            ReadNumbers(field, 1, &code, lines);
            haveCode = true;
        } else if (field[0] == "DWIDTH") {
            ReadMetrics(field, 1, &glyph.advance, lines);
        } else if (field[0] == "BBX") {
            const Box box = ReadBox(field, lines);
            glyph.width = box.width;
            glyph.height = box.height;
            glyph.xOffset = box.x;
            glyph.yOffset = box.y;
        } else if (field[0] == "BITMAP") {
            break;
        } else if (field[0] == "ENDCHAR" || field[0] == "STARTCHAR") {
            lines.Fail("a glyph without BITMAP");
        }
    }
    if (!haveCode) {
        lines.Fail("a glyph without ENCODING");
    }
    if (glyph.width > MaxBitmapWidth) {
        lines.Fail("a glyph " + std::to_string(glyph.width) + " pixels wide; at most " + std::to_string(MaxBitmapWidth)
            + " are read");
    }
    ReadBitmap(glyph, lines);
    // Glyphs the charset has no code point for (ENCODING -1, gaps in
    // KS X 1001) cannot be asked for, so they are left out.
    if (charset.Map(code, glyph.codePoint) && Keeps(keep, glyph.codePoint)) {
        font.glyphs.push_back(std::move(glyph));
    }
}

BitmapFont ReadBdf(LineReader& lines, const CodeRange& keep, const std::string& path)
{
    BitmapFont font;
    BdfHeader header;
    std::string fontName;
    std::unique_ptr<Charset> charset;
    std::string_view line;
    bool inProperties = false;
    bool ended = false;
    while (!ended && lines.Next(line)) {
        const auto words = Words(line);
        if (words.empty() || words[0] == "COMMENT") {
            continue;
        }
        const std::string_view key = words[0];
        if (inProperties) {
            if (key == "ENDPROPERTIES") {
                inProperties = false;
            } else if (key == "FONT_ASCENT") {
                ReadMetrics(words, 1, &font.ascent, lines);
                header.haveAscent = true;
            } else if (key == "FONT_DESCENT") {
                ReadMetrics(words, 1, &font.descent, lines);
                header.haveDescent = true;
            } else if ((key == "COPYRIGHT" || key == "NOTICE") && words.size() >= 2) {
                const std::string_view value = line.substr(line.find(key) + key.size());
                font.notices.push_back(Unquoted(value.substr(value.find_first_not_of(" \t"))));
            } else if (key == "CHARSET_REGISTRY" && words.size() >= 2) {
                header.registry = Unquoted(words[1]);
            } else if (key == "CHARSET_ENCODING" && words.size() >= 2) {
                header.encoding = Unquoted(words[1]);
            }
        } else if (key == "STARTPROPERTIES") {
            inProperties = true;
        } else if (key == "FONT" && words.size() >= 2) {
            fontName = std::string(words[1]);
        } else if (key == "FONTBOUNDINGBOX") {
            const Box box = ReadBox(words, lines);
            font.boxWidth = box.width;
            font.boxHeight = box.height;
            font.boxX = box.x;
            font.boxY = box.y;
            header.haveBox = true;
        } else if (key == "STARTCHAR") {
            if (!header.haveBox) {
                lines.Fail("STARTCHAR before FONTBOUNDINGBOX");
            }
            if (charset == nullptr) {
                if (header.registry.empty()) {
                    // -FOUNDRY-...-REGISTRY-ENCODING: the last two fields.
                    const std::size_t last = fontName.rfind('-');
                    const std::size_t before
                        = last == std::string::npos || last == 0 ? std::string::npos : fontName.rfind('-', last - 1);
                    if (before != std::string::npos) {
                        header.registry = fontName.substr(before + 1, last - before - 1);
                        header.encoding = fontName.substr(last + 1);
                    }
                }
                charset = std::make_unique<Charset>(header.registry, header.encoding, path);
                font.ascent = header.haveAscent ? font.ascent : font.boxHeight + font.boxY;
                font.descent = header.haveDescent ? font.descent : -font.boxY;
            }
            ReadBdfGlyph(font, *charset, keep, lines);
        } else if (key == "ENDFONT") {
            ended = true;
        }
    }
    if (inProperties) {
        lines.FailAtEnd("the file ends inside the properties");
    }
    if (!ended) {
        lines.FailAtEnd("no ENDFONT");
    }
    Finish(font, path);
    return font;
}

} // namespace

Charset::Charset(const std::string& registry, const std::string& encoding, const std::string& file)
{
    const std::string name = Lower(registry) + "-" + Lower(encoding);
    if (name == "iso10646-1") {
        kind_ = Kind::Unicode;
    } else if (name == "iso8859-1") {
        kind_ = Kind::Latin1;
    } else if (name == "ksc5601.1987-0") {
        kind_ = Kind::KsX1001;
    } else if (registry.empty()) {
        throw Failure("no CHARSET_REGISTRY and none in the FONT name", file);
    } else {
        throw Failure(
            "unknown charset " + registry + "-" + encoding + " (ISO10646-1, ISO8859-1 or KSC5601.1987-0)", file);
    }
#ifdef _WIN32
    if (kind_ == Kind::KsX1001 && IsValidCodePage(KoreanCodePage) == 0) {
        throw Failure("this system has no Korean code page (949)", file);
    }
#else
    if (kind_ == Kind::KsX1001) {
        const iconv_t convert = iconv_open("UTF-32BE", "EUC-KR");
        if (convert == reinterpret_cast<iconv_t>(-1)) {
            throw Failure("this system's iconv has no EUC-KR", file);
        }
        convert_ = convert;
    }
#endif
}

Charset::~Charset()
{
#ifndef _WIN32
    if (convert_ != nullptr) {
        iconv_close(static_cast<iconv_t>(convert_));
    }
#endif
}

bool Charset::Map(int code, char32_t& codePoint)
{
    constexpr int LastLatin1 = 0xFF;
    switch (kind_) {
    case Kind::Unicode:
        codePoint = static_cast<char32_t>(code);
        return code >= 0 && static_cast<char32_t>(code) <= LastCodePoint;
    case Kind::Latin1:
        codePoint = static_cast<char32_t>(code);
        return code >= 0 && code <= LastLatin1;
    case Kind::KsX1001:
        return MapKsX1001(code, codePoint);
    }
    return false;
}

// A KS X 1001 code is row and column, each 0x21-0x7E; EUC-KR sets the high
// bit of both bytes.
bool Charset::MapKsX1001(int code, char32_t& codePoint)
{
    constexpr int First = 0x21;
    constexpr int Last = 0x7E;
    constexpr unsigned char EucBit = 0x80;
    const int row = code >> 8;
    const int column = code & 0xFF;
    if (row < First || row > Last || column < First || column > Last) {
        return false;
    }
    char in[2] = {static_cast<char>(row | EucBit), static_cast<char>(column | EucBit)};
#ifdef _WIN32
    // Every KS X 1001 character is one UTF-16 unit; codes it leaves
    // unassigned fail.
    wchar_t unit = 0;
    if (MultiByteToWideChar(KoreanCodePage, MB_ERR_INVALID_CHARS, in, sizeof in, &unit, 1) != 1) {
        return false;
    }
    codePoint = unit;
    return true;
#else
    return IconvKsX1001(convert_, in, codePoint);
#endif
}

const BitmapGlyph* BitmapFont::Find(char32_t codePoint) const
{
    const auto at = std::lower_bound(glyphs.begin(), glyphs.end(), codePoint,
        [](const BitmapGlyph& glyph, char32_t code) { return glyph.codePoint < code; });
    return at != glyphs.end() && at->codePoint == codePoint ? &*at : nullptr;
}

BitmapFont ReadBitmapFont(const std::string& path, CodeRange keep)
{
    const InputFile file = OpenInput(path);
    return ReadBitmapFont(file.get(), path, keep);
}

BitmapFont ReadBitmapFont(std::FILE* file, const std::string& path, CodeRange keep)
{
    LineReader lines(file, path);
    std::string_view first;
    if (!lines.Next(first)) {
        throw Failure("empty font file", path);
    }
    const auto words = Words(first);
    if (!words.empty() && words[0] == "STARTFONT") {
        return ReadBdf(lines, keep, path);
    }
    return ReadHex(lines, first, keep, path);
}

} // namespace hangul
