// SPDX-License-Identifier: MIT
// WOFF2, the web's compressed font format, by Google's woff2 encoder.
#ifndef HANFONT_WOFF2_HPP
#define HANFONT_WOFF2_HPP

#include <vector>

namespace hanfont {

// The font file sfnt compressed as WOFF2. Throws hangul::Failure when the
// encoder refuses it, or when this build has no encoder.
std::vector<unsigned char> Woff2Of(const std::vector<unsigned char>& sfnt);

} // namespace hanfont

#endif
