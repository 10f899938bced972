// SPDX-License-Identifier: MIT
// The neighbourhood operations on glyphs as words.
#include "hangul/pixelwords.hpp"

#include <utility>
#include <vector>

namespace hangul {

PixelWords Grown(const PixelWords& glyph)
{
    const Rows rows = ToRows(glyph);
    Rows wide {};
    for (int r = 0; r < CellSide; ++r) {
        wide[r] = static_cast<std::uint16_t>(rows[r] | rows[r] << 1 | rows[r] >> 1);
    }
    Rows grown {};
    for (int r = 0; r < CellSide; ++r) {
        grown[r]
            = static_cast<std::uint16_t>(wide[r] | (r > 0 ? wide[r - 1] : 0) | (r + 1 < CellSide ? wide[r + 1] : 0));
    }
    return ToPixelWords(grown);
}

std::vector<PixelWords> Pieces(const PixelWords& glyph)
{
    const Rows rows = ToRows(glyph);
    Rows seen {};
    std::vector<PixelWords> pieces;
    std::array<std::pair<int, int>, Pixels> piece {};
    for (int r0 = 0; r0 < CellSide; ++r0) {
        for (int c0 = 0; c0 < CellSide; ++c0) {
            const auto bit0 = static_cast<std::uint16_t>(0x8000U >> c0);
            if ((rows[r0] & bit0) == 0 || (seen[r0] & bit0) != 0) {
                continue;
            }
            std::size_t size = 0;
            piece[size++] = {r0, c0};
            seen[r0] |= bit0;
            for (std::size_t next = 0; next < size; ++next) {
                const auto [r, c] = piece[next];
                for (int dr = -1; dr <= 1; ++dr) {
                    for (int dc = -1; dc <= 1; ++dc) {
                        const int nr = r + dr;
                        const int nc = c + dc;
                        if (nr < 0 || nr >= CellSide || nc < 0 || nc >= CellSide) {
                            continue;
                        }
                        const auto bit = static_cast<std::uint16_t>(0x8000U >> nc);
                        if ((rows[nr] & bit) != 0 && (seen[nr] & bit) == 0) {
                            seen[nr] |= bit;
                            piece[size++] = {nr, nc};
                        }
                    }
                }
            }
            Rows found {};
            for (std::size_t i = 0; i < size; ++i) {
                found[piece[i].first] |= static_cast<std::uint16_t>(0x8000U >> piece[i].second);
            }
            pieces.push_back(ToPixelWords(found));
        }
    }
    return pieces;
}

PixelWords Specks(const PixelWords& glyph)
{
    PixelWords specks {};
    for (const PixelWords& piece : Pieces(glyph)) {
        if (static_cast<std::size_t>(Count(piece)) <= MaxSpeck) {
            specks |= piece;
        }
    }
    return specks;
}

} // namespace hangul
