// hex2iyagi: derives 8 x 4 x 4 jamo sets from the precomposed Hangul
// syllables of a 16 x 16 .hex font (such as GNU Unifont) and writes them as
// an IYAGI font.
//
// Every pixel of a jamo cell is chosen on its own, since a syllable pixel is
// the OR of the same pixel of two or three cells. A cell's pixel is set when
// that wrongs fewer of the syllables using the cell than leaving it clear
// does, given their other cells; the vowels go first, as they are seen
// beside the most different initials, and the sweeps repeat until nothing
// changes. Every change lowers the number of wrong pixels, so it ends.
#include <array>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <getopt.h>
#include <optional>
#include <string>
#include <vector>

#include "hangul/layout.hpp"

namespace {

constexpr const char* Program = "hex2iyagi";
constexpr const char* Version = "1.0.0";
constexpr std::size_t Pixels = hangul::CellSide * hangul::CellSide;
constexpr int MaxSweeps = 100;
constexpr double ConsensusShare = 0.9;

using Glyph = std::bitset<Pixels>; // bit 16 * row + column

struct Syllable {
    Glyph target;
    std::array<int, 3> cells; // initial, vowel, final (-1: none)
};

void PrintUsage(std::FILE* to)
{
    std::fprintf(to,
        "usage: %s [--help] [--version] HEXFONT OUT.iyg\n"
        "Derives 8x4x4 jamo sets from the Hangul syllables U+AC00-U+D7A3 of a 16x16 .hex font\n"
        "and writes them as an IYAGI font; prints how well the sets compose the syllables back.\n",
        Program);
}

[[noreturn]] void Fail(const std::string& what, const std::string& file)
{
    std::fprintf(stderr, "%s: %s: %s\n", Program, what.c_str(), file.c_str());
    std::exit(EXIT_FAILURE);
}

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

// Reads the glyphs of the syllables; every one must be there, 16 x 16.
std::vector<Glyph> ReadSyllables(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        Fail(std::strerror(errno), path);
    }
    std::vector<std::optional<Glyph>> found(hangul::SyllableCount);
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const unsigned long code = std::strtoul(line.substr(0, colon).c_str(), nullptr, 16);
        if (code < hangul::FirstSyllable || code > hangul::LastSyllable) {
            continue;
        }
        const std::string hex = line.substr(colon + 1);
        if (hex.size() != Pixels / 4) {
            Fail("syllable U+" + line.substr(0, colon) + " is not 16x16", path);
        }
        Glyph glyph;
        for (std::size_t d = 0; d < hex.size(); ++d) {
            const int value = HexDigit(hex[d]);
            if (value < 0) {
                Fail("bad hex digit in U+" + line.substr(0, colon), path);
            }
            for (std::size_t bit = 0; bit < 4; ++bit) {
                glyph[d * 4 + bit] = (value & (8 >> bit)) != 0;
            }
        }
        found[code - hangul::FirstSyllable] = glyph;
    }
    if (in.bad()) {
        Fail("read error", path);
    }
    std::vector<Glyph> glyphs;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!found[i]) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04lX", static_cast<unsigned long>(hangul::FirstSyllable + i));
            Fail(std::string("no glyph for ") + code, path);
        }
        glyphs.push_back(*found[i]);
    }
    return glyphs;
}

std::vector<Syllable> Syllables(const std::vector<Glyph>& glyphs)
{
    std::vector<Syllable> syllables;
    for (int i = 0; i < hangul::SyllableCount; ++i) {
        const auto cells = hangul::CellsOf(*hangul::Decompose(hangul::FirstSyllable + static_cast<char32_t>(i)));
        syllables.push_back({glyphs[static_cast<std::size_t>(i)], {cells.initial, cells.vowel, cells.final}});
    }
    return syllables;
}

Glyph Compose(const std::vector<Glyph>& cells, const Syllable& syllable, int leaveOut = -1)
{
    Glyph glyph;
    for (int cell : syllable.cells) {
        if (cell >= 0 && cell != leaveOut) {
            glyph |= cells[static_cast<std::size_t>(cell)];
        }
    }
    return glyph;
}

// Cell pixels that the syllables using a cell ask for once their other
// cells are taken away.
struct Votes {
    std::array<int, Pixels> wanted {}; // ink there, not given by the other cells
    std::array<int, Pixels> unwanted {}; // no ink there, nor from the other cells
};

Votes Count(
    const std::vector<Glyph>& cells, int cell, const std::vector<Syllable>& syllables, const std::vector<int>& users)
{
    Votes votes;
    for (int user : users) {
        const Syllable& syllable = syllables[static_cast<std::size_t>(user)];
        const Glyph others = Compose(cells, syllable, cell);
        const Glyph wanted = syllable.target & ~others;
        const Glyph unwanted = ~syllable.target & ~others;
        for (std::size_t p = 0; p < Pixels; ++p) {
            votes.wanted[p] += wanted[p] ? 1 : 0;
            votes.unwanted[p] += unwanted[p] ? 1 : 0;
        }
    }
    return votes;
}

// A first estimate keeps only what nearly all users share: a plain majority
// would let a vowel cell take the strokes that most of its finals have in
// common, and no later step of one cell at a time could give them back.
Glyph Consensus(const Votes& votes, std::size_t users)
{
    Glyph chosen;
    for (std::size_t p = 0; p < Pixels; ++p) {
        chosen[p] = static_cast<double>(votes.wanted[p]) >= ConsensusShare * static_cast<double>(users);
    }
    return chosen;
}

// The pixel choice that wrongs the fewest syllables, given their other cells.
Glyph Best(const Votes& votes)
{
    Glyph chosen;
    for (std::size_t p = 0; p < Pixels; ++p) {
        chosen[p] = votes.wanted[p] > votes.unwanted[p];
    }
    return chosen;
}

std::vector<Glyph> Derive(const std::vector<Syllable>& syllables)
{
    std::vector<std::vector<int>> users(hangul::CellCount);
    for (std::size_t i = 0; i < syllables.size(); ++i) {
        for (int cell : syllables[i].cells) {
            if (cell >= 0) {
                users[static_cast<std::size_t>(cell)].push_back(static_cast<int>(i));
            }
        }
    }
    std::vector<Glyph> cells(hangul::CellCount);
    // Applies choose to every used cell of the groups in order; returns
    // whether any cell changed.
    auto sweep = [&](std::initializer_list<hangul::SetGroup> groups, auto choose) {
        bool changed = false;
        for (const auto& group : groups) {
            for (int cell = group.firstCell; cell < group.firstCell + group.sets * group.cellsPerSet; ++cell) {
                const auto& cellUsers = users[static_cast<std::size_t>(cell)];
                if (cellUsers.empty()) {
                    continue;
                }
                const Glyph chosen = choose(Count(cells, cell, syllables, cellUsers), cellUsers.size());
                changed = changed || chosen != cells[static_cast<std::size_t>(cell)];
                cells[static_cast<std::size_t>(cell)] = chosen;
            }
        }
        return changed;
    };
    sweep({hangul::VowelGroup}, Consensus);
    // Vowel sets 0 and 2 follow only ㄱ and ㅋ, which share their strokes
    // with every vowel there: the votes cannot tell the initial from the
    // vowel and give both to the vowel. Start those vowels as the same
    // vowel after the other initials, then let the initials take the rest.
    for (int set : {0, 2}) {
        for (int v = 1; v <= hangul::Vowels; ++v) {
            const auto from = static_cast<std::size_t>(hangul::FirstCellOfSet(hangul::VowelGroup, set + 1) + v);
            cells[static_cast<std::size_t>(hangul::FirstCellOfSet(hangul::VowelGroup, set) + v)] = cells[from];
        }
    }
    sweep({hangul::InitialGroup, hangul::FinalGroup}, Consensus);
    const auto best = [](const Votes& votes, std::size_t) { return Best(votes); };
    for (int i = 0; i < MaxSweeps && sweep({hangul::VowelGroup, hangul::InitialGroup, hangul::FinalGroup}, best); ++i) {
    }
    return cells;
}

void WriteIyagi(const std::vector<Glyph>& cells, const std::string& path)
{
    std::vector<unsigned char> file(hangul::IyagiFullBytes, 0);
    std::memcpy(file.data(), hangul::IyagiHeader, hangul::IyagiHeaderLength);
    for (int c = 0; c < hangul::CellCount; ++c) {
        const std::size_t offset = hangul::IyagiOffsetOfCell(c);
        for (std::size_t p = 0; p < Pixels; ++p) {
            if (cells[static_cast<std::size_t>(c)][p]) {
                file[offset + p / 8] |= static_cast<unsigned char>(0x80 >> (p % 8));
            }
        }
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        Fail(std::strerror(errno), path);
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written) {
        Fail("write error", path);
    }
}

void Report(const std::vector<Glyph>& cells, const std::vector<Syllable>& syllables)
{
    long exact = 0;
    long differing = 0;
    long ink = 0;
    for (const auto& syllable : syllables) {
        const Glyph wrong = Compose(cells, syllable) ^ syllable.target;
        exact += wrong.none() ? 1 : 0;
        differing += static_cast<long>(wrong.count());
        ink += static_cast<long>(syllable.target.count());
    }
    std::printf("exact syllables: %ld of %d (%.1f%%)\n", exact, hangul::SyllableCount,
        100.0 * static_cast<double>(exact) / hangul::SyllableCount);
    std::printf("differing pixels: %ld of %ld ink pixels (%.2f%%)\n", differing, ink,
        100.0 * static_cast<double>(differing) / static_cast<double>(ink));
}

} // namespace

int main(int argc, char* argv[])
{
    const option options[] = {{"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'}, {}};
    for (int opt; (opt = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
        switch (opt) {
        case 'h':
            PrintUsage(stdout);
            return EXIT_SUCCESS;
        case 'V':
            std::printf("%s %s\n", Program, Version);
            return EXIT_SUCCESS;
        default:
            PrintUsage(stderr);
            return EXIT_FAILURE;
        }
    }
    if (argc - optind != 2) {
        PrintUsage(stderr);
        return EXIT_FAILURE;
    }
    const std::string hexPath = argv[optind];
    const std::string outPath = argv[optind + 1];

    const std::vector<Syllable> syllables = Syllables(ReadSyllables(hexPath));
    const std::vector<Glyph> cells = Derive(syllables);
    WriteIyagi(cells, outPath);
    Report(cells, syllables);
    return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
