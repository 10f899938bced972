// SPDX-License-Identifier: MIT
#include "hanfont/picture.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "hangul/utf8.hpp"

namespace hanfont {

namespace {

constexpr int WordBits = 64;

// A writer of the picture and libpng hold about four rows at a time; rows of
// at most 8 MiB keep that far below the 100 MB hanfont allows itself.
constexpr std::uint64_t MaxRowBytes = std::uint64_t {8} << 20;

// The top n bits of a word.
constexpr std::uint64_t TopBits(int n) { return n >= WordBits ? ~std::uint64_t {0} : ~(~std::uint64_t {0} >> n); }

struct LabelLetter {
    char name;
    std::array<const char*, LabelHeight> rows;
};

const std::array<LabelLetter, 27> LabelLetters {{
    {'0', {"###", "#.#", "#.#", "#.#", "###"}},
    {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}},
    {'3', {"###", "..#", "###", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}},
    {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}},
    {'7', {"###", "..#", "..#", "..#", "..#"}},
    {'8', {"###", "#.#", "###", "#.#", "###"}},
    {'9', {"###", "#.#", "###", "..#", "###"}},
    {'x', {"...", "#.#", ".#.", "#.#", "..."}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
    {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}},
    {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {' ', {"...", "...", "...", "...", "..."}},
}};

const LabelLetter& LetterOf(char name)
{
    const auto found = std::find_if(
        LabelLetters.begin(), LabelLetters.end(), [name](const LabelLetter& letter) { return letter.name == name; });
    if (found == LabelLetters.end()) {
        throw std::out_of_range(std::string("no label glyph for '") + name + "'");
    }
    return *found;
}

int LetterWidth(const LabelLetter& letter) { return static_cast<int>(std::strlen(letter.rows[0])); }

// The compatibility jamo over a group's columns after its fill cell.
const std::array<std::u32string, 3> ColumnJamo {
    U"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ",
    U"ㅏㅐㅑㅒㅓㅔㅕㅖㅗㅘㅙㅚㅛㅜㅝㅞㅟㅠㅡㅢㅣ",
    U"ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ",
};

} // namespace

// Packs pixels into a row, 64 bits at a time.
class RowPacker {
public:
    RowPacker(std::uint64_t rowBytes, int bitsPerPixel)
        : row_((rowBytes + 7) / 8 * 8 + 8)
        , bits_(bitsPerPixel)
    {
    }

    // A glyph pixel becomes scale pixels; up to a byte of them at a time
    // comes from a table when it fits in a word.
    void SetScale(int scale)
    {
        if (scale == scale_) {
            return;
        }
        scale_ = scale;
        pixelBits_ = scale * bits_;
        if (8 * pixelBits_ > WordBits) {
            return;
        }
        const std::uint64_t ink = static_cast<std::uint64_t>(Pixel::Ink);
        for (unsigned byte = 0; byte < expand_.size(); ++byte) {
            std::uint64_t word = 0;
            for (int p = 0; p < 8; ++p) {
                const std::uint64_t value = (byte >> (7 - p) & 1U) != 0 ? ink : 0;
                for (int k = 0; k < scale; ++k) {
                    word = word << bits_ | value;
                }
            }
            expand_[byte] = word << (WordBits - 8 * pixelBits_);
        }
    }

    // The first width pixels of a glyph row (column 0 at bit 15).
    void Glyph(std::uint16_t row, int width, Pixel paper)
    {
        if (paper == Pixel::Background && 8 * pixelBits_ <= WordBits) {
            const int high = std::min(width, 8);
            Put(expand_[row >> 8] & TopBits(high * pixelBits_), high * pixelBits_);
            if (width > 8) {
                Put(expand_[row & 0xFFU] & TopBits((width - 8) * pixelBits_), (width - 8) * pixelBits_);
            }
            return;
        }
        // Else a pixel a word while one fits in a word.
        if (pixelBits_ <= WordBits) {
            const std::uint64_t ink = Pattern(Pixel::Ink) & TopBits(pixelBits_);
            const std::uint64_t blank = Pattern(paper) & TopBits(pixelBits_);
            for (int c = 0; c < width; ++c) {
                Put((row & (0x8000U >> c)) != 0 ? ink : blank, pixelBits_);
            }
            return;
        }
        for (int c = 0; c < width; ++c) {
            Run((row & (0x8000U >> c)) != 0 ? Pixel::Ink : paper, static_cast<std::uint64_t>(scale_));
        }
    }

    // A word of pixels of one kind.
    std::uint64_t Pattern(Pixel pixel) const
    {
        const std::uint64_t ones = bits_ == 1 ? ~std::uint64_t {0} : 0x5555555555555555U;
        return static_cast<std::uint64_t>(pixel) * ones;
    }

    void Run(Pixel pixel, std::uint64_t count)
    {
        const std::uint64_t pattern = Pattern(pixel);
        const auto perWord = static_cast<std::uint64_t>(WordBits / bits_);
        while (count > 0) {
            const std::uint64_t take = std::min(count, perWord);
            const int n = static_cast<int>(take) * bits_;
            Put(pattern & TopBits(n), n);
            count -= take;
        }
    }

    // The row so far, zero bits after its last pixel; the next row starts.
    const std::uint8_t* Finish()
    {
        if (filled_ > 0) {
            Store();
        }
        at_ = 0;
        filled_ = 0;
        acc_ = 0;
        return row_.data();
    }

private:
    // Appends the top n bits of bits (the rest zero), n from 1 to 64.
    void Put(std::uint64_t bits, int n)
    {
        acc_ |= bits >> filled_;
        filled_ += n;
        if (filled_ >= WordBits) {
            Store();
            filled_ -= WordBits;
            acc_ = filled_ == 0 ? 0 : bits << (n - filled_);
        }
    }

    // The word's bytes, most significant first.
    void Store()
    {
        std::array<std::uint8_t, 8> bytes {};
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            bytes[k] = static_cast<std::uint8_t>(acc_ >> (56 - 8 * k));
        }
        std::memcpy(&row_[at_], bytes.data(), bytes.size());
        at_ += 8;
    }

    std::vector<std::uint8_t> row_;
    int bits_;
    int scale_ = 0;
    int pixelBits_ = 0;
    std::array<std::uint64_t, 256> expand_ {};
    std::uint64_t acc_ = 0;
    int filled_ = 0;
    std::size_t at_ = 0;
};

std::vector<Glyph> LabelGlyphs(const std::string& text, int firstRow)
{
    std::vector<Glyph> glyphs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const LabelLetter& letter = LetterOf(text[i]);
        Glyph glyph {LetterWidth(letter) + (i + 1 < text.size() ? 1 : 0), {}};
        for (int r = 0; r < hangul::CellSide; ++r) {
            const int row = firstRow + r;
            if (row < 0 || row >= LabelHeight) {
                continue;
            }
            for (int c = 0; c < LetterWidth(letter); ++c) {
                if (letter.rows[static_cast<std::size_t>(row)][c] == '#') {
                    glyph.rows[static_cast<std::size_t>(r)] |= static_cast<std::uint16_t>(0x8000U >> c);
                }
            }
        }
        glyphs.push_back(glyph);
    }
    return glyphs;
}

int LabelWidth(const std::string& text)
{
    int width = 0;
    for (const Glyph& glyph : LabelGlyphs(text, 0)) {
        width += glyph.width;
    }
    return width;
}

void Picture::StartBand(int glyphRows, int scale)
{
    bands_.push_back({glyphRows, scale, pieces_.size(), 0});
    height_ += static_cast<std::uint64_t>(glyphRows) * static_cast<std::uint64_t>(scale);
    largestScale_ = std::max(largestScale_, scale);
}

void Picture::AddGlyph(const Rows& glyph, int width, Pixel paper)
{
    Band& band = bands_.back();
    pieces_.push_back({glyph, width, paper, 0});
    twoBits_ = twoBits_ || (paper != Pixel::Background && paper != Pixel::Ink);
    band.width += static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(band.scale);
    width_ = std::max(width_, band.width);
}

void Picture::AddFill(Pixel pixel, std::uint64_t pixels)
{
    Band& band = bands_.back();
    pieces_.push_back({Rows {}, 0, pixel, pixels});
    band.width += pixels;
    width_ = std::max(width_, band.width);
    twoBits_ = twoBits_ || (pixel != Pixel::Background && pixel != Pixel::Ink);
}

std::string Drawing::SizeName() const { return std::to_string(Width()) + "x" + std::to_string(Height()); }

void Drawing::CheckRowSize(const std::string& path) const
{
    if (RowBytes() > MaxRowBytes) {
        throw hangul::Failure("picture of " + SizeName() + " pixels is too wide (at most "
                + std::to_string(MaxRowBytes * 8 / static_cast<std::uint64_t>(BitsPerPixel())) + " pixels)",
            path);
    }
}

void Picture::Draw(const RowSink& sink) const
{
    CheckRowSize("");
    BandStream(width_, BitsPerPixel(), sink).Draw(*this);
}

BandStream::BandStream(std::uint64_t width, int bitsPerPixel, const RowSink& sink)
    : width_(width)
    , packer_(std::make_unique<RowPacker>((width * static_cast<std::uint64_t>(bitsPerPixel) + 7) / 8, bitsPerPixel))
    , sink_(sink)
{
}

BandStream::~BandStream() = default;

void BandStream::Draw(const Picture& picture)
{
    const auto& bands = picture.bands_;
    const auto& pieces = picture.pieces_;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const Picture::Band& band = bands[b];
        const std::size_t end = b + 1 < bands.size() ? bands[b + 1].firstPiece : pieces.size();
        if (band.width > width_) {
            // The row would not hold it.
            throw std::logic_error("a band of " + std::to_string(band.width) + " pixels in rows of "
                + std::to_string(width_));
        }
        packer_->SetScale(band.scale);
        for (int r = 0; r < band.glyphRows; ++r) {
            for (std::size_t p = band.firstPiece; p < end; ++p) {
                const Picture::Piece& piece = pieces[p];
                if (piece.width > 0) {
                    packer_->Glyph(piece.glyph[static_cast<std::size_t>(r)], piece.width, piece.pixel);
                } else {
                    packer_->Run(piece.pixel, piece.pixels);
                }
            }
            packer_->Run(Pixel::Background, width_ - band.width);
            sink_(packer_->Finish(), static_cast<std::uint64_t>(band.scale));
        }
    }
}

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

int WidestGlyph(const Font& font, const std::vector<Glyph>& latin)
{
    int widest = font.size.width;
    for (const Glyph& glyph : latin) {
        widest = std::max(widest, glyph.width);
    }
    return widest;
}

std::vector<Glyph> SheetRowGlyphs(const Font& font, const std::vector<Glyph>& latin, int row)
{
    if (row < hangul::SetCount) {
        const SetSpan span = SetSpans()[static_cast<std::size_t>(row)];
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

namespace {

// Breaks a line of text (no '\n') into lines at most wrap pixels wide.
class LineWrapper {
public:
    LineWrapper(const hangul::Typeface& typeface, int scale, std::uint64_t wrap, Picture& picture)
        : typeface_(typeface)
        , scale_(static_cast<std::uint64_t>(scale))
        , wrap_(wrap)
        , picture_(picture)
    {
    }

    void Line(const std::u32string& line)
    {
        used_ = 0;
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t word = std::min(line.find_first_not_of(U' ', at), line.size());
            const std::size_t end = std::min(line.find(U' ', word), line.size());
            const bool fits = used_ + Width(line, at, word) + Width(line, word, end) <= wrap_;
            if (used_ > 0 && word < end && !fits) {
                Break(); // the spaces before the word go with the break
            } else {
                Put(line, at, word);
            }
            Put(line, word, end);
            at = end;
        }
    }

private:
    std::uint64_t Width(const std::u32string& line, std::size_t from, std::size_t to) const
    {
        std::uint64_t width = 0;
        for (std::size_t i = from; i < to; ++i) {
            width += static_cast<std::uint64_t>(typeface_.WidthOf(line[i])) * scale_;
        }
        return width;
    }

    // Glyphs from..to, breaking wherever the next would reach past the end.
    void Put(const std::u32string& line, std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to; ++i) {
            const Glyph glyph = typeface_.GlyphOf(line[i]);
            const std::uint64_t width = static_cast<std::uint64_t>(glyph.width) * scale_;
            if (used_ > 0 && used_ + width > wrap_) {
                if (line[i] == U' ') {
                    continue;
                }
                Break();
            }
            picture_.AddGlyph(glyph.rows, glyph.width);
            used_ += width;
        }
    }

    void Break()
    {
        picture_.StartBand(typeface_.Size().height, static_cast<int>(scale_));
        used_ = 0;
    }

    const hangul::Typeface& typeface_;
    std::uint64_t scale_;
    std::uint64_t wrap_;
    Picture& picture_;
    std::uint64_t used_ = 0;
};

} // namespace

Picture TextPicture(const hangul::Typeface& typeface, const std::string& utf8, int scale, std::uint64_t wrap)
{
    const std::u32string text = hangul::DecodeUtf8(utf8);
    const int height = typeface.Size().height;
    Picture picture;
    picture.StartBand(height, scale);
    if (wrap > 0) {
        LineWrapper wrapper(typeface, scale, wrap, picture);
        for (std::size_t at = 0; at <= text.size();) {
            const std::size_t end = std::min(text.find(U'\n', at), text.size());
            if (at > 0) {
                picture.StartBand(height, scale);
            }
            wrapper.Line(text.substr(at, end - at));
            at = end + 1;
        }
        return picture;
    }
    for (char32_t ch : text) {
        if (ch == U'\n') {
            picture.StartBand(height, scale);
        } else {
            const Glyph glyph = typeface.GlyphOf(ch);
            picture.AddGlyph(glyph.rows, glyph.width);
        }
    }
    return picture;
}

namespace {

// The name of sheet row row: the group's letter and the set, or L and the
// Latin row.
std::string RowName(int row)
{
    const char letters[] = {'I', 'V', 'F'};
    int first = 0;
    for (std::size_t g = 0; g < hangul::Groups.size(); ++g) {
        if (row < first + hangul::Groups[g].sets) {
            return letters[g] + std::to_string(row - first);
        }
        first += hangul::Groups[g].sets;
    }
    return "L" + std::to_string(row - first);
}

// The left margin of a labelled sheet row: its name, centred on the cell's
// height when the cell is at least LabelHeight rows high.
void AddRowName(Picture& picture, const SheetLayout& layout, int row)
{
    std::uint64_t drawn = 0;
    if (layout.size.height >= LabelHeight) {
        for (const Glyph& glyph : LabelGlyphs(RowName(row), -(layout.size.height - LabelHeight) / 2)) {
            picture.AddGlyph(glyph.rows, glyph.width);
            drawn += static_cast<std::uint64_t>(glyph.width) * static_cast<std::uint64_t>(layout.scale);
        }
    }
    picture.AddFill(Pixel::Background, static_cast<std::uint64_t>(layout.Margin()) - drawn);
}

// A group's jamo over its columns, the fill cell's column left blank.
void AddHeading(Picture& picture, const hangul::Typeface& typeface, const SheetLayout& layout, std::size_t group)
{
    const auto inside = static_cast<std::uint64_t>(layout.SlotWidth() - 1);
    const auto cell = static_cast<std::uint64_t>(layout.size.width) * static_cast<std::uint64_t>(layout.scale);
    picture.StartBand(layout.size.height, layout.scale);
    picture.AddFill(Pixel::Background, static_cast<std::uint64_t>(layout.Margin()) + 1 + inside + 1);
    for (char32_t jamo : ColumnJamo[group]) {
        const Glyph glyph = typeface.GlyphOf(jamo);
        picture.AddGlyph(glyph.rows, layout.size.width);
        picture.AddFill(Pixel::Background, inside - cell + 1);
    }
    const auto slots = static_cast<std::uint64_t>(SheetSlots) - 1 - ColumnJamo[group].size();
    picture.AddFill(Pixel::Background, slots * (inside + 1));
}

} // namespace

Picture SheetPicture(const hangul::Typeface& typeface, const std::vector<Glyph>& latin, int scale)
{
    static_assert(hangul::Groups.size() == 3, "a row name letter and column jamo for every group");
    const Font& font = typeface.Cells();
    const int latinRows = static_cast<int>((latin.size() + SheetSlots - 1) / SheetSlots);
    const SheetLayout layout {font.size, scale, latinRows, WidestGlyph(font, latin)};
    const auto margin = static_cast<std::uint64_t>(layout.Margin());
    const auto grid = static_cast<std::uint64_t>(layout.Width()) - margin;
    const auto inside = static_cast<std::uint64_t>(layout.SlotWidth() - 1);
    Picture picture;
    const auto gridLine = [&] {
        picture.StartBand(1, 1);
        picture.AddFill(Pixel::Background, margin);
        picture.AddFill(Pixel::Grid, grid);
    };
    int groupStart = 0;
    std::size_t group = 0;
    for (int row = 0; row < hangul::SetCount + latinRows; ++row) {
        if (group < hangul::Groups.size() && row == groupStart) {
            AddHeading(picture, typeface, layout, group);
            groupStart += hangul::Groups[group].sets;
            ++group;
            gridLine();
        }
        const std::vector<Glyph> glyphs = SheetRowGlyphs(font, latin, row);
        picture.StartBand(font.size.height, scale);
        AddRowName(picture, layout, row);
        picture.AddFill(Pixel::Grid, 1);
        for (std::size_t slot = 0; slot < SheetSlots; ++slot) {
            if (slot < glyphs.size()) {
                const Glyph& glyph = glyphs[slot];
                const auto drawn = static_cast<std::uint64_t>(glyph.width) * static_cast<std::uint64_t>(scale);
                picture.AddGlyph(glyph.rows, glyph.width);
                picture.AddFill(Pixel::Background, inside - drawn);
            } else {
                picture.AddFill(Pixel::Unused, inside);
            }
            picture.AddFill(Pixel::Grid, 1);
        }
        gridLine();
    }
    return picture;
}

} // namespace hanfont
