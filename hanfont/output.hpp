// SPDX-License-Identifier: MIT
// The one way hanfont writes a file: whole or not at all.
#ifndef HANFONT_OUTPUT_HPP
#define HANFONT_OUTPUT_HPP

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "hangul/font.hpp"

namespace hanfont {

// Creates path, lets write put the bytes on the stream, and keeps the file
// only when every byte reached it; otherwise an old file at path stays as it
// was. write may throw to give up. Throws hangul::Failure naming path, with
// what (such as "BDF font") and the system's reason.
void WriteOutput(const std::string& path, const std::string& what, const std::function<void(std::FILE*)>& write);

void WriteOutput(const std::string& path, const std::string& what, const std::string& bytes);
void WriteOutput(const std::string& path, const std::string& what, const std::vector<unsigned char>& bytes);

// The font in format at path; throws hangul::Failure naming path when the
// format cannot hold its cells.
void WriteFont(const hangul::Font& font, hangul::FontFormat format, const std::string& path);

} // namespace hanfont

#endif
