// SPDX-License-Identifier: MIT
#include "support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "hangul/layout.hpp"

// Running programs and making the scratch folder: Windows has its own
// versions in support_windows.cpp.
#ifndef _WIN32
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace testsupport {

#ifndef _WIN32
namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::to_string(errno)); }

} // namespace

Outcome RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& stdinPath)
{
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        Fail("pipe");
    }
    const pid_t pid = fork();
    if (pid < 0) {
        Fail("fork");
    }
    if (pid == 0) {
        const int in = open(stdinPath.c_str(), O_RDONLY);
        if (in < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(outPipe[1], STDOUT_FILENO) < 0
            || dup2(errPipe[1], STDERR_FILENO) < 0) {
            _exit(127);
        }
        close(outPipe[0]);
        close(errPipe[0]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);

    Outcome outcome;
    std::array<pollfd, 2> fds {{{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}}};
    std::array<std::string*, 2> sinks {&outcome.out, &outcome.err};
    int remaining = 2;
    while (remaining > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("poll");
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --remaining;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            Fail("waitpid");
        }
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

ScratchDir::ScratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "hanfont-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        Fail("mkdtemp");
    }
    root = pattern;
}
#endif

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string ConsoleText(const std::string& text)
{
#ifdef _WIN32
    std::string crlf;
    for (const char ch : text) {
        crlf += ch == '\n' ? "\r\n" : std::string(1, ch);
    }
    return crlf;
#else
    return text;
#endif
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::string SampleAt(const ScratchDir& dir, int width, int height)
{
    const auto name
        = [&dir](int w, int h) { return dir.Path("sample" + std::to_string(w) + "x" + std::to_string(h) + ".fnt"); };
    const std::string full = name(16, 16);
    if (!Exists(full) && RunProgram(Glyrelay, {Sample, full}).status != 0) {
        throw std::runtime_error("glyrelay cannot convert the sample");
    }
    const std::string reduced = name(width, height);
    if (!Exists(reduced)
        && RunProgram(Pixpare, {full, reduced, std::to_string(width), std::to_string(height)}).status != 0) {
        throw std::runtime_error("pixpare cannot reduce the sample to " + reduced);
    }
    return reduced;
}

Cells ReadCells(const std::string& path, int width, int height)
{
    constexpr int CellCount = 360;
    const Bytes data = ReadFile(path);
    const std::size_t rowBytes = width > 8 ? 2 : 1;
    if (data.size() != CellCount * rowBytes * static_cast<std::size_t>(height)) {
        throw std::runtime_error(
            path + " is no font of " + std::to_string(width) + "x" + std::to_string(height) + " cells");
    }
    Cells font {width, height, {}};
    std::size_t at = 0;
    for (int c = 0; c < CellCount; ++c) {
        std::vector<std::uint16_t> rows;
        for (int r = 0; r < height; ++r, at += rowBytes) {
            rows.push_back(static_cast<std::uint16_t>(data[at] << 8 | (rowBytes == 2 ? data[at + 1] : 0)));
        }
        font.cells.push_back(rows);
    }
    return font;
}

std::vector<std::uint16_t> Compose(const Cells& font, char32_t syllable)
{
    const auto cells = hangul::CellsOf(*hangul::Decompose(syllable));
    std::vector<std::uint16_t> rows(static_cast<std::size_t>(font.height), 0);
    for (int cell : {cells.initial, cells.vowel, cells.final}) {
        for (std::size_t r = 0; cell >= 0 && r < rows.size(); ++r) {
            rows[r] |= font.cells[static_cast<std::size_t>(cell)][r];
        }
    }
    return rows;
}

void ExpectRefusals(
    const std::string& program, const std::vector<Refusal>& cases, const std::function<void(const Refusal&)>& check)
{
    const auto unreachable = [](const std::string& arg) {
        return arg == "/dev/full" || std::any_of(arg.begin(), arg.end(), [](char ch) { return ch == '\xff'; });
    };
    for (const Refusal& c : cases) {
        if (OnWindows && std::any_of(c.args.begin(), c.args.end(), unreachable)) {
            continue;
        }
        std::string label;
        for (const std::string& arg : c.args) {
            label += (label.empty() ? "" : " ") + arg;
        }
        SCOPED_TRACE(label.empty() ? "no arguments" : label);
        const Outcome outcome = RunProgram(program, c.args);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out, "");
        if (check) {
            check(c);
        }
    }
}

std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, OnWindows ? ';' : ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        std::error_code error;
        if (!folder.empty() && std::filesystem::is_regular_file(candidate, error)) {
            return candidate.string();
        }
    }
    return "";
}

} // namespace testsupport
