// SPDX-License-Identifier: MIT
// The C export as c and arduino write it: a NAME.c and NAME.h pair.
#ifndef HANFONT_C_EXPORT_HPP
#define HANFONT_C_EXPORT_HPP

#include <string>

#include "hanfont/options.hpp"

namespace hanfont {

struct CExport {
    std::string name; // the C identifier every name starts with
    std::string source;
    std::string header;
};

// The pair for the request's font, named --name or else defaultName (when
// that is no usable identifier, the error names nameFrom). The files call
// themselves sourceFile and headerFile; the source includes headerFile.
// Throws hangul::Failure on a bad name or font.
CExport MakeCExport(const Request& request, const std::string& defaultName, const std::string& nameFrom,
    const std::string& sourceFile, const std::string& headerFile);

// Writes both files whole, or neither: each stays as it was when either
// cannot be written, and two runs at once leave the pair of one of them.
void WriteCPair(const std::string& sourcePath, const std::string& headerPath, const CExport& pair);

// Throws when output is, by device and inode, any file the command reads.
void RefuseOutputOverInputs(const Request& request, const std::string& output);

} // namespace hanfont

#endif
