// SPDX-License-Identifier: MIT
// libFuzzer harness: the commands that write fonts and pictures (bdf, otb,
// ttf, c, sheet and text with -o), run as the command line asks, on a font and a
// --latin font made of the input's bytes. The outputs go to a scratch folder
// in memory or to /dev/null.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/parse.hpp"
#include "fuzz/scratch.hpp"
#include "hangul/font.hpp"

namespace {

// The input: command, cell width, cell height, flags, then four pieces each
// after its length byte (TEXT, --family, --copyright, --latin font), then the
// font's bytes.
constexpr std::size_t HeaderBytes = 4;
constexpr std::array<const char*, 6> Commands = {"bdf", "otb", "ttf", "c", "sheet", "text"};
constexpr std::uint8_t SizeFlag = 1;
constexpr std::uint8_t FullLengthFlag = 2; // the font's bytes made as long as its size wants
constexpr std::uint8_t IyagiFlag = 4;
constexpr std::uint8_t ScaleFlag = 8; // --scale 2, else 1

// The next piece: a length byte and that many bytes (fewer at the end).
std::string Piece(const std::uint8_t*& at, const std::uint8_t* end)
{
    if (at == end) {
        return "";
    }
    const std::size_t wanted = *at++;
    const std::size_t length = std::min(wanted, static_cast<std::size_t>(end - at));
    std::string piece(at, at + length);
    at += length;
    return piece;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < HeaderBytes) {
        return 0;
    }
    const std::string command = Commands[data[0] % Commands.size()];
    const hangul::CellSize cell {1 + data[1] % hangul::CellSide, 1 + data[2] % hangul::CellSide};
    const std::uint8_t flags = data[3];
    const std::uint8_t* at = data + HeaderBytes;
    const std::uint8_t* const end = data + size;
    const std::string text = Piece(at, end);
    const std::string family = Piece(at, end);
    const std::string copyright = Piece(at, end);
    const std::string latin = Piece(at, end);
    std::vector<std::uint8_t> font(at, end);
    const bool sized = (flags & SizeFlag) != 0;
    if ((flags & IyagiFlag) != 0) {
        font.insert(font.begin(), hangul::IyagiHeader, hangul::IyagiHeader + hangul::IyagiHeaderLength);
        font.resize(std::max(font.size(), hangul::IyagiMinimumBytes));
    } else if ((flags & FullLengthFlag) != 0) {
        font.resize(sized ? hangul::CellCount * hangul::RowBytes(cell) * static_cast<std::size_t>(cell.height)
                          : hangul::FontBytes);
    }

    const fuzzing::Scratch& scratch = fuzzing::Folder();
    std::vector<std::string> words {"hanfont", command, scratch.Put("font", font.data(), font.size())};
    if (sized) {
        words.insert(words.end(), {"--size", hangul::SizeName(cell)});
    }
    if (!latin.empty()) {
        words.insert(words.end(),
            {"--latin", scratch.Put("latin", reinterpret_cast<const std::uint8_t*>(latin.data()), latin.size())});
    }
    const bool drawn = command == "sheet" || command == "text";
    if (!drawn && !family.empty() && command != "c") {
        words.insert(words.end(), {"--family", family});
    }
    if (!drawn && !copyright.empty()) {
        words.insert(words.end(), {"--copyright", copyright});
    }
    if (drawn) {
        words.insert(words.end(), {"--scale", (flags & ScaleFlag) != 0 ? "2" : "1"});
    }
    words.insert(words.end(), {"-o", command == "c" ? scratch.Path("han.c") : "/dev/null"});
    if (command == "text") {
        words.insert(words.end(), {"--", text});
    }
    fuzzing::Run(words);
    return 0;
}
