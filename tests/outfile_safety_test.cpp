// SPDX-License-Identifier: MIT
// OutputFile under attack and interruption: symlinks in shared folders are
// followed only as the kernel's fs.protected_symlinks rule allows, a signal
// takes the temporary file with it, an output that is one of the process's
// descriptors is written as it is (appending after ">>"), and a set of
// outputs is replaced together or not at all.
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
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "outfile/outfile.hpp"
#include "support.hpp"

using outfile::OutputFile;
using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::ScratchDir;
using testsupport::WriteFile;

namespace {

const Bytes Old = {'o', 'l', 'd', '\n'};
const Bytes New = {'n', 'e', 'w', '\n'};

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
constexpr uid_t Nobody = 65534;
constexpr uid_t Stranger = 4321; // a user that is neither nobody nor root

// The child's exit status, or 128 + the signal that ended it.
int InChild(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool DropToNobody() { return geteuid() != 0 || (setgid(Nobody) == 0 && setuid(Nobody) == 0); }
#endif

class OutfileSafety : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string folder = dir.Path("");
};

} // namespace

#ifdef _WIN32
TEST_F(OutfileSafety, SymlinksInAStickyFolderAsTheKernelFollowsThem)
{
    GTEST_SKIP() << "needs symlinks, their owners, sticky folders and setuid, which Windows does not have";
}
#else
// Each case: who owns the link in a sticky world-writable folder owned by
// root, who runs, and whether the kernel's rule lets the run follow it.
TEST_F(OutfileSafety, SymlinksInAStickyFolderAsTheKernelFollowsThem)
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
TEST_F(OutfileSafety, AnEndingSignalRemovesTheTemporaryFile)
{
    GTEST_SKIP() << "needs fork and POSIX signals, which Windows does not have";
}
#else
TEST_F(OutfileSafety, AnEndingSignalRemovesTheTemporaryFile)
{
    const std::string path = dir.Path("out.fnt");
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
TEST_F(OutfileSafety, SignalsTheCallerSetUpStayAsTheyWere)
{
    const std::string path = dir.Path("out.fnt");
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
TEST_F(OutfileSafety, DescriptorsAreWrittenAsTheyAre)
{
    GTEST_SKIP() << "needs /proc/self/fd and /dev/stdout, which Windows does not have";
}
#else
// /dev/stdout, /dev/fd/N and /proc/self/fd/N name an open descriptor: the
// bytes go there, appended when it was opened to append, and the file
// behind it is never renamed over.
TEST_F(OutfileSafety, DescriptorsAreWrittenAsTheyAre)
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

TEST_F(OutfileSafety, ASetIsReplacedTogether)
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
TEST_F(OutfileSafety, ASetWithOneFailureReplacesNothing)
{
    GTEST_SKIP() << "needs fork and a file size limit (setrlimit), which Windows does not have";
}
#else
// The first file fits the size limit, the second does not: the first must
// not have replaced its old file either.
TEST_F(OutfileSafety, ASetWithOneFailureReplacesNothing)
{
    const std::string source = dir.Path("han.c");
    const std::string header = dir.Path("han.h");
    WriteFile(source, Old);
    WriteFile(header, Old);
    constexpr rlim_t Limit = 4096;
    const int status = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit {Limit, Limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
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
