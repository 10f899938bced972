// SPDX-License-Identifier: MIT
#include "hanfont/output.hpp"

#include <cerrno>
#include <cstring>
#include <memory>

#include "hanfont/platform.hpp"
#include "hangul/font.hpp"
#include "outfile/outfile.hpp"

namespace hanfont {

namespace {

std::vector<std::string> written;

[[noreturn]] void Fail(const std::string& doing, const std::string& what, int error, const std::string& path)
{
    throw hangul::Failure(doing + " " + what + " (" + std::strerror(error) + ")", path);
}

void Open(outfile::OutputFile& out, const std::string& path, const std::string& what)
{
    const bool opened = path == StandardOutputName ? out.OpenStandardOutput() : out.Open(path);
    if (!opened) {
        if (out.Refusal() != nullptr) {
            throw hangul::Failure(std::string("cannot create ") + what + ": " + out.Refusal(), path);
        }
        Fail("cannot create", what, errno, path);
    }
}

std::string Shown(const std::string& path) { return path == StandardOutputName ? "standard output" : path; }

} // namespace

void WriteOutput(const std::string& path, const std::string& what, const std::function<void(std::FILE*)>& write)
{
    outfile::OutputFile out;
    Open(out, path, what);
    // Leaving by an exception abandons the output.
    write(out.Stream());
    if (!out.Commit()) {
        Fail("cannot write", what, errno, Shown(path));
    }
    written.push_back(Shown(path));
}

void WriteOutput(const std::string& path, const std::string& what, const std::string& bytes)
{
    WriteOutput(path, what, [&bytes](std::FILE* out) { std::fwrite(bytes.data(), 1, bytes.size(), out); });
}

void WriteOutput(const std::string& path, const std::string& what, const std::vector<unsigned char>& bytes)
{
    WriteOutput(path, what, [&bytes](std::FILE* out) { std::fwrite(bytes.data(), 1, bytes.size(), out); });
}

void WriteOutputs(const std::vector<OutputPart>& parts)
{
    std::vector<std::unique_ptr<outfile::OutputFile>> files;
    std::vector<outfile::OutputFile*> set;
    for (const OutputPart& part : parts) {
        files.push_back(std::make_unique<outfile::OutputFile>());
        Open(*files.back(), part.path, part.what);
        std::fwrite(part.bytes.data(), 1, part.bytes.size(), files.back()->Stream());
        set.push_back(files.back().get());
    }
    std::size_t failed = 0;
    if (!outfile::CommitTogether(set, failed)) {
        Fail("cannot write", parts[failed].what, errno, Shown(parts[failed].path));
    }
    for (const OutputPart& part : parts) {
        written.push_back(Shown(part.path));
    }
}

void RefuseOutputsOverInputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs)
{
    for (const std::string& output : outputs) {
        for (const std::string& input : inputs) {
            if (output.empty() || input.empty()) {
                continue;
            }
            const bool same = output == StandardOutputName ? IsStandardOutput(input) : SameFile(input, output);
            if (same) {
                throw hangul::Failure("output and input are the same file", Shown(output));
            }
        }
    }
}

const std::vector<std::string>& WrittenOutputs() { return written; }

void WriteFont(const hangul::Font& font, hangul::FontFormat format, const std::string& path)
{
    WriteOutput(path, "font", hangul::EncodeFont(font, format, path));
}

} // namespace hanfont
