// SPDX-License-Identifier: MIT
// What the reduction tests share: the counts they recount and the
// reductions they work out themselves.
#ifndef TESTS_SUPPORT_REDUCE_HPP
#define TESTS_SUPPORT_REDUCE_HPP

#include <string>
#include <vector>

#include "hangul/font.hpp"

namespace testsupport {

// The sample made bold: every cell ORed with itself one column to the right.
hangul::Font Bold(hangul::Font font);

// Every pixel of every cell drawn at random from seed.
hangul::Font RandomFont(unsigned seed);

// Syllables whose composed glyph equals another's, counted here.
int SharedGlyphs(const hangul::Font& font);

// Of items sorted, those equal to another.
template <typename Item> int EqualToAnother(const std::vector<Item>& sorted)
{
    int equal = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const bool before = i > 0 && sorted[i - 1] == sorted[i];
        const bool after = i + 1 < sorted.size() && sorted[i + 1] == sorted[i];
        equal += before || after ? 1 : 0;
    }
    return equal;
}

// Each output pixel the OR of the source pixels its row and column take
// (rows[y] and columns[x] list source indices), worked out here.
hangul::Font ReduceBySources(
    const hangul::Font& font, const std::vector<std::vector<int>>& rows, const std::vector<std::vector<int>>& columns);

} // namespace testsupport

#endif
