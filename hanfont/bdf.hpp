// Export of a font as BDF 2.1: the 11,172 syllables and the space.
#ifndef HANFONT_BDF_HPP
#define HANFONT_BDF_HPP

#include <string>

#include "hangul/font.hpp"

namespace hanfont {

// Writes the BDF font to path; family names it in the font's properties.
// Throws Failure naming path.
void WriteBdf(const hangul::Font& font, const std::string& family, const std::string& path);

// The font file's name without folder and extension, letters and digits
// only, as a family name.
std::string FamilyName(const std::string& path);

} // namespace hanfont

#endif
