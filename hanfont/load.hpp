// SPDX-License-Identifier: MIT
// The typeface a command reads: the font and its Latin companion.
#ifndef HANFONT_LOAD_HPP
#define HANFONT_LOAD_HPP

#include "hanfont/options.hpp"
#include "hangul/typeface.hpp"

namespace hanfont {

// The request's font with the Latin glyphs of --latin, if given.
hangul::Typeface LoadTypeface(const Request& request);

} // namespace hanfont

#endif
