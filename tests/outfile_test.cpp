// SPDX-License-Identifier: MIT
// OutputFile: the old output survives every failure, and a committed output
// replaces it with its mode, through symlinks, but never over a file the
// user may not write; non-files are written directly.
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

// Runs body in a child process and returns its exit status: for process-wide
// settings (file size limit, user id) that must not leak into other tests.
int InChild(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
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
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit {Limit, Limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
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
        constexpr uid_t Nobody = 65534;
        if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) {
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

} // namespace
