// Export of a font as BDF 2.1: the 11,172 syllables and the space.
#ifndef HANVIEW_BDF_HPP
#define HANVIEW_BDF_HPP

#include <string>

#include "font.hpp"

namespace hanview {

// Writes the BDF font to path; family names it in the font's properties.
// Throws Failure naming path.
void WriteBdf(const Font& font, const std::string& family, const std::string& path);

} // namespace hanview

#endif
