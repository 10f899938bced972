// The key wait of pixpare on a real pseudo-terminal.
#include <gtest/gtest.h>

#ifdef _WIN32
TEST(PixpareKeyWait, NeedsAPseudoTerminal)
{
    GTEST_SKIP() << "needs a POSIX pseudo-terminal (forkpty), which Windows does not have";
}
#else
#include <chrono>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "support.hpp"

using testsupport::Bytes;
using testsupport::ScratchDir;
using testsupport::WriteFile;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto Patience = std::chrono::seconds(10);

class Terminal {
public:
    explicit Terminal(const std::vector<std::string>& args)
    {
        pid = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            std::vector<char*> argv;
            static std::string program = PIXPARE_PATH;
            argv.push_back(program.data());
            for (const auto& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~Terminal()
    {
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0) {
            close(master);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool Started() const { return pid > 0 && master >= 0; }

    // Collects output until it contains text; false on timeout or hang-up.
    bool ReadUntil(const std::string& text)
    {
        const auto deadline = Clock::now() + Patience;
        while (seen.find(text) == std::string::npos) {
            if (Clock::now() > deadline || !ReadSome(100)) {
                return seen.find(text) != std::string::npos;
            }
        }
        return true;
    }

    // Drains output until the program closes its side of the terminal.
    void ReadToEnd()
    {
        const auto deadline = Clock::now() + Patience;
        while (Clock::now() < deadline && ReadSome(100)) { }
    }

    bool EchoOff() const
    {
        termios settings {};
        return tcgetattr(master, &settings) == 0 && (settings.c_lflag & ECHO) == 0;
    }

    bool WaitEchoOff()
    {
        const auto deadline = Clock::now() + Patience;
        while (!EchoOff()) {
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    bool Running()
    {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            exited = true;
            exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return !exited;
    }

    // Waits for the program to end and returns its exit status.
    int Wait(std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (Running()) {
            if (Clock::now() > deadline) {
                return -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return exitStatus;
    }

    void Type(char key) { ASSERT_EQ(write(master, &key, 1), 1); }

    const std::string& Seen() const { return seen; }

private:
    bool ReadSome(int milliseconds)
    {
        pollfd fd {master, POLLIN, 0};
        const int ready = poll(&fd, 1, milliseconds);
        if (ready <= 0) {
            return ready == 0;
        }
        char chunk[256];
        const ssize_t got = read(master, chunk, sizeof chunk);
        if (got <= 0) {
            return false;
        }
        seen.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    int master = -1;
    pid_t pid = -1;
    bool exited = false;
    int exitStatus = -1;
    std::string seen;
};

TEST(PixpareKeyWait, WaitsForOneUnechoedKeyAfterSuccess)
{
    ScratchDir dir;
    WriteFile(dir.Path("han.fnt"), Bytes(11520, 0x5A));
    const std::string save = dir.Path("out.fnt");
    Terminal terminal({dir.Path("han.fnt"), save, "10", "12"});
    ASSERT_TRUE(terminal.Started());

    // The terminal turns \n into \r\n.
    const std::string success = "WORKING......\r\n\r\nsuccess create " + save + " file.\r\n";
    ASSERT_TRUE(terminal.ReadUntil(success)) << terminal.Seen();
    ASSERT_TRUE(terminal.WaitEchoOff());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(terminal.Running()) << "ended without a key";

    terminal.Type('q');
    EXPECT_EQ(terminal.Wait(std::chrono::seconds(10)), 0);
    terminal.ReadToEnd();
    EXPECT_EQ(terminal.Seen(), success) << "the key was echoed or more was printed";
    EXPECT_FALSE(terminal.EchoOff()) << "terminal settings were not restored";
}

TEST(PixpareKeyWait, InterruptKeyIsJustAKey)
{
    ScratchDir dir;
    WriteFile(dir.Path("han.fnt"), Bytes(11520, 0));
    Terminal terminal({dir.Path("han.fnt"), dir.Path("out.fnt"), "8", "14"});
    ASSERT_TRUE(terminal.Started());
    ASSERT_TRUE(terminal.ReadUntil("file.\r\n"));
    ASSERT_TRUE(terminal.WaitEchoOff());
    terminal.Type('\x03');
    EXPECT_EQ(terminal.Wait(std::chrono::seconds(10)), 0);
}

TEST(PixpareKeyWait, NoWaitAfterAnError)
{
    ScratchDir dir;
    const std::string missing = dir.Path("missing.fnt");
    Terminal terminal({missing, dir.Path("out.fnt"), "10", "12"});
    ASSERT_TRUE(terminal.Started());
    EXPECT_EQ(terminal.Wait(std::chrono::seconds(10)), 1);
    terminal.ReadToEnd();
    EXPECT_EQ(terminal.Seen(), "ERROR: [" + missing + "] file not found\r\n");
}

} // namespace
#endif
