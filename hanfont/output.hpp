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

// The output name that means standard output.
constexpr const char* StandardOutputName = "-";

// Creates path, lets write put the bytes on the stream, and keeps the file
// only when every byte reached it; otherwise an old file at path stays as it
// was. "-" is standard output, written as it is. write may throw to give up.
// Throws hangul::Failure naming path, with what (such as "BDF font") and the
// system's reason.
void WriteOutput(const std::string& path, const std::string& what, const std::function<void(std::FILE*)>& write);

void WriteOutput(const std::string& path, const std::string& what, const std::string& bytes);
void WriteOutput(const std::string& path, const std::string& what, const std::vector<unsigned char>& bytes);

// One file of a set WriteOutputs writes together.
struct OutputPart {
    std::string path;
    std::string what;
    std::string bytes;
};

// Writes every part or none: all are complete before the first replaces its
// old file (a source and its header stay a pair). Throws as WriteOutput.
void WriteOutputs(const std::vector<OutputPart>& parts);

// Refuses, before anything is written, a run one of whose outputs is one of
// the files it reads (Request::inputs): the same device and inode, whatever
// links lead there, "-" being standard output. Empty names are skipped.
// Throws hangul::Failure naming the output.
void RefuseOutputsOverInputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);

// A failure to write standard output (a drawing, a report, a table): the
// outputs written before it are there all the same.
class StandardOutputFailure : public hangul::Failure {
public:
    using hangul::Failure::Failure;
};

// The outputs this run has written so far, for a later failure to mention.
const std::vector<std::string>& WrittenOutputs();

// The font in format at path; throws hangul::Failure naming path when the
// format cannot hold its cells.
void WriteFont(const hangul::Font& font, hangul::FontFormat format, const std::string& path);

} // namespace hanfont

#endif
