// SPDX-License-Identifier: MIT
// A randomised search for the cells, one pixel position at a time: a
// syllable's pixel is the OR of its cells' pixels there, so the weighted
// count of wrong pixels is a sum over the positions, each a problem of its
// own over the 360 cells.
#ifndef HANGUL_PIXELSEARCH_HPP
#define HANGUL_PIXELSEARCH_HPP

#include <vector>

#include "hangul/placement.hpp"

namespace hangul {

// Improves cells (starting from them, never worse by the weighted count)
// with simulated annealing at every position; a cell never gets a pixel
// forbidden to it. users holds, per cell, the syllables that use it. The
// same input gives the same cells, however many threads run.
void SearchPixels(const std::vector<SourceSyllable>& syllables, const std::vector<std::vector<int>>& users,
    const std::vector<PixelWords>& forbidden, std::vector<PixelWords>& cells);

} // namespace hangul

#endif
