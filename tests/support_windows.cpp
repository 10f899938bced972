// SPDX-License-Identifier: MIT
// Windows versions of RunProgram and of the scratch folder: CreateProcess
// with pipes instead of fork and exec, and a folder of a random name instead
// of mkdtemp.
#include "support.hpp"

#include <random>
#include <stdexcept>
#include <windows.h>

namespace testsupport {

namespace {

constexpr int ExecFailed = 127; // what the POSIX version's child exits with when it cannot start
constexpr DWORD FirstExceptionCode = 0xC0000000; // exit codes from here on are crashes, not exits
constexpr int ScratchAttempts = 100;

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + ": Windows error " + std::to_string(GetLastError()));
}

std::wstring Wide(const std::string& text)
{
    if (text.empty()) {
        return {};
    }
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (length == 0
        || MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length) != length) {
        Fail("MultiByteToWideChar");
    }
    return wide;
}

// Quotes one argument so that the C runtime of the child splits it back out
// unchanged: backslashes count only before a quote.
std::wstring Quoted(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return arg;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t ch : arg) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(ch == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += ch;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L'"';
}

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h)
        : handle(h == INVALID_HANDLE_VALUE ? nullptr : h)
    {
    }
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE Get() const { return handle; }
    HANDLE* Put() { return &handle; }
    void Close()
    {
        if (handle != nullptr) {
            CloseHandle(handle);
            handle = nullptr;
        }
    }

private:
    HANDLE handle = nullptr;
};

struct Drain {
    HANDLE from;
    std::string* into;
};

// Reads a pipe to its end; the child's two streams are drained at once, so
// that neither can fill its pipe and stall the child.
DWORD WINAPI DrainPipe(void* job)
{
    const auto* drain = static_cast<const Drain*>(job);
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(drain->from, chunk, sizeof chunk, &got, nullptr) != 0 && got > 0) {
        drain->into->append(chunk, got);
    }
    return 0;
}

} // namespace

Outcome RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& stdinPath)
{
    SECURITY_ATTRIBUTES inherited {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle outRead;
    Handle outWrite;
    Handle errRead;
    Handle errWrite;
    if (CreatePipe(outRead.Put(), outWrite.Put(), &inherited, 0) == 0
        || CreatePipe(errRead.Put(), errWrite.Put(), &inherited, 0) == 0
        || SetHandleInformation(outRead.Get(), HANDLE_FLAG_INHERIT, 0) == 0
        || SetHandleInformation(errRead.Get(), HANDLE_FLAG_INHERIT, 0) == 0) {
        Fail("CreatePipe");
    }
    Outcome outcome;
    // The tests name the null device as POSIX does.
    const std::wstring input = stdinPath == "/dev/null" ? L"NUL" : Wide(stdinPath);
    Handle in(CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (in.Get() == nullptr) {
        outcome.status = ExecFailed;
        outcome.err = "cannot open " + stdinPath + ": Windows error " + std::to_string(GetLastError());
        return outcome;
    }

    const std::wstring path = Wide(program);
    std::wstring commandLine = Quoted(path);
    for (const auto& arg : args) {
        commandLine += L' ' + Quoted(Wide(arg));
    }
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.Get();
    startup.hStdOutput = outWrite.Get();
    startup.hStdError = errWrite.Get();
    PROCESS_INFORMATION child {};
    if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)
        == 0) {
        outcome.status = ExecFailed;
        outcome.err = "cannot start " + program + ": Windows error " + std::to_string(GetLastError());
        return outcome;
    }
    Handle process(child.hProcess);
    Handle thread(child.hThread);
    // Only the child holds the write ends now: its exit ends the reads.
    in.Close();
    outWrite.Close();
    errWrite.Close();

    Drain errDrain {errRead.Get(), &outcome.err};
    Handle errReader(CreateThread(nullptr, 0, DrainPipe, &errDrain, 0, nullptr));
    if (errReader.Get() == nullptr) {
        Fail("CreateThread");
    }
    Drain outDrain {outRead.Get(), &outcome.out};
    DrainPipe(&outDrain);
    DWORD exitCode = 0;
    if (WaitForSingleObject(errReader.Get(), INFINITE) != WAIT_OBJECT_0
        || WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0
        || GetExitCodeProcess(process.Get(), &exitCode) == 0) {
        Fail("WaitForSingleObject");
    }
    outcome.status = exitCode >= FirstExceptionCode ? -1 : static_cast<int>(exitCode);
    return outcome;
}

ScratchDir::ScratchDir()
{
    std::random_device random;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < ScratchAttempts; ++attempt) {
        const auto candidate
            = temporary / ("hanfont-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(random()));
        // false without an error: the name is taken, try another.
        if (std::filesystem::create_directory(candidate)) {
            root = candidate;
            return;
        }
    }
    throw std::runtime_error("no free name for a scratch folder in " + temporary.string());
}

} // namespace testsupport
