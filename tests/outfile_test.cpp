// SPDX-License-Identifier: MIT
// OutputFile: the old output survives every failure and every ending signal,
// and a committed output replaces it with its mode, through symlinks (in a
// sticky world-writable folder only as the kernel's fs.protected_symlinks
// rule follows them), but never over a file the user may not write;
// non-files and the process's own descriptors are written directly (">>"
// appended to), and a set of outputs is replaced together or not at all.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "outfile/outfile.hpp"
#include "support.hpp"

using outfile::OutputFile;
using namespace testsupport;

namespace {

const Bytes Old = {'o', 'l', 'd', '\n'};
const Bytes New = {'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's', '\n'};

bool Put(OutputFile& out, const Bytes& data)
{
    return std::fwrite(data.data(), 1, data.size(), out.Stream()) == data.size();
}

std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

#ifndef _WIN32
unsigned ModeOf(const std::string& path)
{
    struct stat st { };
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Runs body in a child process and returns its exit status, or 128 and the
// signal that ended it: for process-wide settings (file size limit, user id,
// signal handlers) that must not leak into other tests.
int InChild(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status); // as a shell has it
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr uid_t Nobody = 65534;
constexpr uid_t Stranger = 4321; // a user that is neither nobody nor root

// In a child: writes past limit bytes fail with EFBIG instead of ending it.
bool LimitFileSize(rlim_t limit)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit both {limit, limit};
    return setrlimit(RLIMIT_FSIZE, &both) == 0;
}

bool DropToNobody() { return geteuid() != 0 || (setgid(Nobody) == 0 && setuid(Nobody) == 0); }
#endif

class OutputFileTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string folder = dir.Path("");
    std::string path = dir.Path("out.fnt");
};

#ifdef _WIN32
TEST_F(OutputFileTest, NewFileGetsTheUmaskMode) { GTEST_SKIP() << "Windows files have no umask or permission bits"; }
#else
TEST_F(OutputFileTest, NewFileGetsTheUmaskMode)
{
    for (const mode_t mask : {022, 077}) {
        std::filesystem::remove(path);
        const mode_t saved = umask(mask);
        OutputFile out;
        ASSERT_TRUE(out.Open(path));
        ASSERT_TRUE(Put(out, New));
        const bool committed = out.Commit();
        umask(saved);
        ASSERT_TRUE(committed) << std::strerror(errno);
        EXPECT_EQ(ReadFile(path), New);
        EXPECT_EQ(ModeOf(path), 0666U & ~static_cast<unsigned>(mask));
        EXPECT_EQ(Entries(folder), std::set<std::string> {"out.fnt"});
    }
}
#endif

#ifdef _WIN32
TEST_F(OutputFileTest, ReplacingKeepsThePermissionBits) { GTEST_SKIP() << "Windows files have no permission bits"; }
#else
TEST_F(OutputFileTest, ReplacingKeepsThePermissionBits)
{
    for (const unsigned mode : {0600U, 0640U, 0755U}) {
        WriteFile(path, Old);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        OutputFile out;
        ASSERT_TRUE(out.Open(path));
        // Nothing of the new output shows before the commit.
        ASSERT_TRUE(Put(out, New));
        ASSERT_EQ(std::fflush(out.Stream()), 0);
        EXPECT_EQ(ReadFile(path), Old);
        ASSERT_TRUE(out.Commit()) << std::strerror(errno);
        EXPECT_EQ(ReadFile(path), New);
        EXPECT_EQ(ModeOf(path), mode);
        EXPECT_EQ(Entries(folder), std::set<std::string> {"out.fnt"});
    }
}
#endif

TEST_F(OutputFileTest, AbandonedOrReopenedOutputLeavesTheOldFile)
{
    WriteFile(path, Old);
    {
        OutputFile out;
        ASSERT_TRUE(out.Open(path));
        ASSERT_TRUE(Put(out, New));
        out.Abandon();
        EXPECT_EQ(ReadFile(path), Old);
        EXPECT_EQ(Entries(folder), std::set<std::string> {"out.fnt"});

        ASSERT_TRUE(out.Open(path));
        ASSERT_TRUE(Put(out, New));
        // A second Open drops the first temporary file.
        ASSERT_TRUE(out.Open(dir.Path("other.fnt")));
        const auto entries = Entries(folder);
        ASSERT_EQ(entries.size(), 2U);
        EXPECT_EQ(entries.count("out.fnt"), 1U);
        EXPECT_EQ(entries.begin()->rfind(".other.fnt.", 0), 0U) << *entries.begin();
        ASSERT_TRUE(Put(out, New));
    } // the destructor abandons
    EXPECT_EQ(ReadFile(path), Old);
    EXPECT_EQ(Entries(folder), std::set<std::string> {"out.fnt"});
}

#ifdef _WIN32
TEST_F(OutputFileTest, FailedWriteLeavesTheOldFileAndNoTemporary)
{
    GTEST_SKIP() << "needs fork and a file size limit (setrlimit), which Windows does not have";
}
#else
TEST_F(OutputFileTest, FailedWriteLeavesTheOldFileAndNoTemporary)
{
    WriteFile(path, Old);
    constexpr rlim_t Limit = 4096;
    const int status = InChild([&] {
        if (!LimitFileSize(Limit)) {
            return 10;
        }
        OutputFile out;
        if (!out.Open(path)) {
            return 11;
        }
        const Bytes big(3 * Limit, 0x5A);
        std::fwrite(big.data(), 1, big.size(), out.Stream());
        if (out.Commit()) {
            return 12;
        }
        return errno == EFBIG ? 0 : 13;
    });
    EXPECT_EQ(status, 0) << "10: no limit, 11: no open, 12: committed, 13: other error";
    EXPECT_EQ(ReadFile(path), Old);
    EXPECT_EQ(Entries(folder), std::set<std::string> {"out.fnt"});
}
#endif

// As root every file is writable, so the refusal is checked as an ordinary
// user in a folder that user may write: only the file itself forbids it.
#ifdef _WIN32
TEST_F(OutputFileTest, ReadOnlyFileIsRefusedNotReplaced)
{
    GTEST_SKIP() << "needs fork and setuid to drop root, which Windows does not have";
}
#else
TEST_F(OutputFileTest, ReadOnlyFileIsRefusedNotReplaced)
{
    WriteFile(path, Old);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    const int status = InChild([&] {
        if (!DropToNobody()) {
            return 10;
        }
        // What the direct open does, to be sure the case is a refusal at all.
        if (std::fopen(path.c_str(), "wb") != nullptr || errno != EACCES) {
            return 11;
        }
        OutputFile out;
        if (out.Open(path)) {
            return 12;
        }
        return errno == EACCES ? 0 : 13;
    });
    EXPECT_EQ(status, 0) << "10: cannot drop root, 11: fopen would write, 12: opened, 13: other error";
    EXPECT_EQ(ReadFile(path), Old);
    EXPECT_EQ(Entries(folder), std::set<std::string> {"out.fnt"});
}
#endif

TEST_F(OutputFileTest, OpenFailsAsTheDirectOpenWould)
{
    struct Case {
        std::string path;
        int error;
    };
    std::filesystem::create_directory(dir.Path("folder"));
    WriteFile(dir.Path("plain"), Old);
#ifdef _WIN32
    // The C runtime maps Windows' errors: a folder opened as a file is
    // ERROR_ACCESS_DENIED, a path through a file ERROR_PATH_NOT_FOUND, a name
    // ending in a separator ERROR_INVALID_NAME.
    constexpr int FolderError = EACCES;
    constexpr int ThroughFileError = ENOENT;
    constexpr int TrailingSeparatorError = EINVAL;
#else
    constexpr int FolderError = EISDIR;
    constexpr int ThroughFileError = ENOTDIR;
    constexpr int TrailingSeparatorError = EISDIR;
#endif
    const std::vector<Case> cases = {
        {dir.Path("no-such-folder/out.fnt"), ENOENT},
        {dir.Path("folder"), FolderError},
        {dir.Path("plain/out.fnt"), ThroughFileError},
        {dir.Path("new/"), TrailingSeparatorError},
        {"", ENOENT},
    };
    for (const auto& c : cases) {
        errno = 0;
        EXPECT_EQ(std::fopen(c.path.c_str(), "wb"), nullptr);
        EXPECT_EQ(errno, c.error) << c.path;
        OutputFile out;
        errno = 0;
        EXPECT_FALSE(out.Open(c.path)) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
    EXPECT_EQ(Entries(folder), (std::set<std::string> {"folder", "plain"}));
    EXPECT_TRUE(Entries(dir.Path("folder")).empty());
}

#ifdef _WIN32
TEST_F(OutputFileTest, SymlinkTargetIsReplacedAndTheLinkKept)
{
    GTEST_SKIP() << "needs symlinks, which Windows gives only to privileged users";
}
#else
TEST_F(OutputFileTest, SymlinkTargetIsReplacedAndTheLinkKept)
{
    std::filesystem::create_directory(dir.Path("fonts"));
    std::filesystem::create_directory(dir.Path("links"));
    const std::string target = dir.Path("fonts/han.fnt");
    WriteFile(target, Old);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // A relative link, and a link to that link.
    ASSERT_EQ(symlink("../fonts/han.fnt", dir.Path("links/han.fnt").c_str()), 0);
    ASSERT_EQ(symlink("links/han.fnt", dir.Path("chain").c_str()), 0);
    ASSERT_EQ(symlink("fonts/new.fnt", dir.Path("dangling").c_str()), 0);

    for (const std::string& link : {dir.Path("links/han.fnt"), dir.Path("chain")}) {
        WriteFile(target, Old);
        OutputFile out;
        ASSERT_TRUE(out.Open(link)) << link;
        ASSERT_TRUE(Put(out, New));
        ASSERT_TRUE(out.Commit()) << std::strerror(errno);
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
        EXPECT_EQ(ReadFile(target), New) << link;
        EXPECT_EQ(ModeOf(target), 0640U) << link;
    }
    // A link to nothing yet: the direct open would create its target.
    OutputFile out;
    ASSERT_TRUE(out.Open(dir.Path("dangling")));
    ASSERT_TRUE(Put(out, New));
    ASSERT_TRUE(out.Commit()) << std::strerror(errno);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("dangling")));
    EXPECT_EQ(ReadFile(dir.Path("fonts/new.fnt")), New);
    EXPECT_EQ(Entries(dir.Path("fonts")), (std::set<std::string> {"han.fnt", "new.fnt"}));
    EXPECT_EQ(Entries(dir.Path("links")), std::set<std::string> {"han.fnt"});
}
#endif

#ifdef _WIN32
TEST_F(OutputFileTest, DevicesAreWrittenDirectly)
{
    GTEST_SKIP() << "needs /dev/full and /dev/null, which Windows does not have";
}
#else
TEST_F(OutputFileTest, DevicesAreWrittenDirectly)
{
    OutputFile full;
    ASSERT_TRUE(full.Open("/dev/full"));
    ASSERT_TRUE(Put(full, New)); // buffered: the device refuses at the flush
    errno = 0;
    EXPECT_FALSE(full.Commit());
    EXPECT_EQ(errno, ENOSPC);

    OutputFile null;
    ASSERT_TRUE(null.Open("/dev/null"));
    ASSERT_TRUE(Put(null, New));
    EXPECT_TRUE(null.Commit());
    struct stat st { };
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}
#endif

#ifdef _WIN32
TEST_F(OutputFileTest, FifoIsWrittenDirectly)
{
    GTEST_SKIP() << "needs a named FIFO (mkfifo), which Windows does not have";
}
#else
TEST_F(OutputFileTest, FifoIsWrittenDirectly)
{
    const std::string fifo = dir.Path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Bytes received;
    std::thread reader([&] { received = ReadFile(fifo); });
    OutputFile out;
    const bool opened = out.Open(fifo);
    const bool put = opened && Put(out, New);
    const bool committed = put && out.Commit();
    if (!opened) {
        // Unblock the reader.
        std::FILE* unblock = std::fopen(fifo.c_str(), "wb");
        if (unblock != nullptr) {
            std::fclose(unblock);
        }
    }
    reader.join();
    EXPECT_TRUE(committed);
    EXPECT_EQ(received, New);
    EXPECT_EQ(Entries(folder), std::set<std::string> {"pipe"});
}
#endif

TEST_F(OutputFileTest, LongestNameStillGetsATemporaryFile)
{
    const std::string longest = dir.Path(std::string(255, 'f'));
    WriteFile(longest, Old);
    OutputFile out;
    ASSERT_TRUE(out.Open(longest)) << std::strerror(errno);
    ASSERT_TRUE(Put(out, New));
    ASSERT_TRUE(out.Commit()) << std::strerror(errno);
    EXPECT_EQ(ReadFile(longest), New);
    EXPECT_EQ(Entries(folder).size(), 1U);
}

#ifdef _WIN32
TEST_F(OutputFileTest, SymlinksInAStickyFolderAsTheKernelFollowsThem)
{
    GTEST_SKIP() << "needs symlinks, their owners, sticky folders and setuid, which Windows does not have";
}
#else
// Each case: who owns the link in a sticky world-writable folder owned by
// root, who runs, and whether the kernel's rule lets the run follow it.
TEST_F(OutputFileTest, SymlinksInAStickyFolderAsTheKernelFollowsThem)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to plant links owned by other users";
    }
    struct Case {
        const char* what;
        uid_t linkOwner;
        bool asNobody; // else as root
        bool followed;
    };
    const std::vector<Case> cases = {
        {"another user's link, run by root", Stranger, false, false},
        {"another user's link, run by nobody", Stranger, true, false},
        {"the caller's own link", Nobody, true, true},
        {"the folder owner's link, run by nobody", 0, true, true},
        {"root's own link in root's folder", 0, false, true},
    };
    const std::string shared = dir.Path("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target is a file the run may write: what a planted link points
        // a privileged run at.
        const std::string target = shared + "/target";
        WriteFile(target, Old);
        ASSERT_EQ(chown(target.c_str(), c.asNobody ? Nobody : 0, 0), 0);
        const std::string link = shared + "/out.fnt";
        std::filesystem::remove(link);
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, 0), 0);
        const bool asNobody = c.asNobody;
        const int status = InChild([&] {
            if (asNobody && !DropToNobody()) {
                return 10;
            }
            OutputFile out;
            if (!out.Open(link)) {
                return errno == EACCES && out.Refusal() != nullptr ? 20 : 11;
            }
            return Put(out, New) && out.Commit() ? 0 : 12;
        });
        EXPECT_EQ(status, c.followed ? 0 : 20) << "10: cannot drop root, 11: other error, 12: not written";
        EXPECT_EQ(ReadFile(target), c.followed ? New : Old);
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link itself is never replaced";
        EXPECT_EQ(Entries(shared), (std::set<std::string> {"out.fnt", "target"}));
    }
}
#endif

#ifdef _WIN32
TEST_F(OutputFileTest, AnEndingSignalRemovesTheTemporaryFile)
{
    GTEST_SKIP() << "needs fork and POSIX signals, which Windows does not have";
}
#else
TEST_F(OutputFileTest, AnEndingSignalRemovesTheTemporaryFile)
{
    for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        WriteFile(path, Old);
        const int status = InChild([&] {
            OutputFile out;
            if (!out.Open(path) || !Put(out, New) || std::fflush(out.Stream()) != 0) {
                return 10;
            }
            std::raise(sig); // mid-write
            return 11;
        });
        EXPECT_EQ(status, 128 + sig) << "ended by the signal itself, with its default action";
        EXPECT_EQ(ReadFile(path), Old);
        EXPECT_EQ(Entries(folder), std::set<std::string> {"out.fnt"});
    }
}

// nohup's SIGHUP stays ignored, and once the output is in place the
// caller's own handler is back.
TEST_F(OutputFileTest, SignalsTheCallerSetUpStayAsTheyWere)
{
    const int status = InChild([&] {
        std::signal(SIGHUP, SIG_IGN);
        static volatile std::sig_atomic_t caught = 0;
        std::signal(SIGTERM, [](int) { caught = 1; });
        OutputFile out;
        if (!out.Open(path) || !Put(out, New)) {
            return 10;
        }
        std::raise(SIGHUP);
        if (!out.Commit()) {
            return 11;
        }
        std::raise(SIGTERM);
        return caught == 1 ? 0 : 12;
    });
    EXPECT_EQ(status, 0) << "10: not opened, 11: not committed, 12: the caller's handler was not back";
    EXPECT_EQ(ReadFile(path), New);
}
#endif

#ifdef _WIN32
TEST_F(OutputFileTest, DescriptorsAreWrittenAsTheyAre)
{
    GTEST_SKIP() << "needs /proc/self/fd and /dev/stdout, which Windows does not have";
}
#else
// /dev/stdout, /dev/fd/N and /proc/self/fd/N name an open descriptor: the
// bytes go there, appended when it was opened to append, and the file
// behind it is never renamed over.
TEST_F(OutputFileTest, DescriptorsAreWrittenAsTheyAre)
{
    struct Case {
        const char* name; // %d is the descriptor
        int flags;
        Bytes expected;
    };
    Bytes appended = Old;
    appended.insert(appended.end(), New.begin(), New.end());
    const std::vector<Case> cases = {
        {"/proc/self/fd/%d", O_WRONLY | O_APPEND, appended},
        {"/dev/fd/%d", O_WRONLY | O_APPEND, appended},
        {"/dev/stdout", O_WRONLY | O_APPEND, appended},
        {"/proc/self/fd/%d", O_WRONLY | O_TRUNC, New},
        {"/dev/stdout", O_WRONLY | O_TRUNC, New},
    };
    const std::string log = dir.Path("log.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ((c.flags & O_APPEND) != 0 ? " appending" : " truncated"));
        WriteFile(log, Old);
        struct stat before { };
        ASSERT_EQ(stat(log.c_str(), &before), 0);
        const int status = InChild([&] {
            const int fd = open(log.c_str(), c.flags);
            if (fd < 0 || (std::strcmp(c.name, "/dev/stdout") == 0 && dup2(fd, STDOUT_FILENO) < 0)) {
                return 10;
            }
            char name[64];
            std::snprintf(name, sizeof name, c.name, fd);
            OutputFile out;
            if (!out.Open(name) || !out.Direct()) {
                return 11;
            }
            return Put(out, New) && out.Commit() ? 0 : 12;
        });
        EXPECT_EQ(status, 0) << "10: no descriptor, 11: not written in place, 12: not written";
        EXPECT_EQ(ReadFile(log), c.expected);
        struct stat after { };
        ASSERT_EQ(stat(log.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was renamed over";
    }
}
#endif

TEST_F(OutputFileTest, ASetIsReplacedTogether)
{
    const std::string source = dir.Path("han.c");
    const std::string header = dir.Path("han.h");
    WriteFile(source, Old);
    OutputFile first;
    OutputFile second;
    ASSERT_TRUE(first.Open(source));
    ASSERT_TRUE(second.Open(header));
    ASSERT_TRUE(Put(first, New));
    ASSERT_TRUE(Put(second, New));
    std::size_t failed = 99;
    ASSERT_TRUE(outfile::CommitTogether({&first, &second}, failed));
    EXPECT_EQ(ReadFile(source), New);
    EXPECT_EQ(ReadFile(header), New);
    EXPECT_EQ(Entries(folder), (std::set<std::string> {"han.c", "han.h"}));
}

#ifdef _WIN32
TEST_F(OutputFileTest, ASetWithOneFailureReplacesNothing)
{
    GTEST_SKIP() << "needs fork and a file size limit (setrlimit), which Windows does not have";
}
#else
// The first file fits the size limit, the second does not: the first must
// not have replaced its old file either.
TEST_F(OutputFileTest, ASetWithOneFailureReplacesNothing)
{
    const std::string source = dir.Path("han.c");
    const std::string header = dir.Path("han.h");
    WriteFile(source, Old);
    WriteFile(header, Old);
    constexpr rlim_t Limit = 4096;
    const int status = InChild([&] {
        if (!LimitFileSize(Limit)) {
            return 10;
        }
        OutputFile first;
        OutputFile second;
        if (!first.Open(source) || !second.Open(header) || !Put(first, New)) {
            return 11;
        }
        const Bytes big(2 * Limit, 'x');
        std::fwrite(big.data(), 1, big.size(), second.Stream());
        std::size_t failed = 99;
        if (outfile::CommitTogether({&first, &second}, failed)) {
            return 12;
        }
        return failed == 1 && errno == EFBIG ? 0 : 13;
    });
    EXPECT_EQ(status, 0) << "10: no limit, 11: not opened, 12: committed, 13: wrong failure";
    EXPECT_EQ(ReadFile(source), Old);
    EXPECT_EQ(ReadFile(header), Old);
    EXPECT_EQ(Entries(folder), (std::set<std::string> {"han.c", "han.h"}));
}
#endif

} // namespace
