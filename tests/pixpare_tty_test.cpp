// SPDX-License-Identifier: MIT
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
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "support.hpp"

using namespace testsupport;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto Patience = std::chrono::seconds(10);

// How pixpare is started on the terminal: as the terminal's only process, as
// a job of a small job-control shell (in the foreground or in the
// background), or with its standard output sent to a file.
enum class Start { Alone, ForegroundJob, BackgroundJob, OutputToFile };

constexpr char ToBackground = 'b'; // the shell takes the terminal back
constexpr char Terminate = 't'; // the shell sends SIGTERM to the job
constexpr int Stopped = 100; // the shell's exit status when the job stopped

// The job-control shell: runs pixpare in a process group of its own, hands it
// the terminal for a foreground job, then obeys commands until they end and
// exits with the job's status (128 + signal when a signal ended it).
[[noreturn]] void JobShell(char** argv, bool foreground, int commands)
{
    std::signal(SIGTTOU, SIG_IGN); // it hands the terminal around from the background
    int go[2];
    if (pipe(go) != 0) {
        _exit(126);
    }
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        std::signal(SIGTTOU, SIG_DFL);
        char ready = 0;
        if (read(go[0], &ready, 1) != 1) {
            _exit(126);
        }
        execv(argv[0], argv);
        _exit(127);
    }
    setpgid(job, job);
    if (foreground) {
        tcsetpgrp(STDIN_FILENO, job);
    }
    if (write(go[1], "g", 1) != 1) {
        _exit(126);
    }
    char command = 0;
    while (read(commands, &command, 1) == 1) {
        if (command == ToBackground) {
            tcsetpgrp(STDIN_FILENO, getpgrp());
        } else if (command == Terminate) {
            kill(job, SIGTERM);
        }
    }
    int status = 0;
    waitpid(job, &status, WUNTRACED);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : Stopped);
}

class Terminal {
public:
    explicit Terminal(const std::vector<std::string>& args, Start start = Start::Alone, const std::string& output = "")
    {
        int commands[2] = {-1, -1};
        if (pipe(commands) != 0) {
            return;
        }
        pid = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            close(commands[1]);
            std::vector<char*> argv;
            static std::string program = testsupport::Pixpare;
            argv.push_back(program.data());
            for (const auto& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            if (start == Start::ForegroundJob || start == Start::BackgroundJob) {
                JobShell(argv.data(), start == Start::ForegroundJob, commands[0]);
            }
            if (start == Start::OutputToFile) {
                const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (file < 0 || dup2(file, STDOUT_FILENO) < 0) {
                    _exit(126);
                }
            }
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(commands[0]);
        commandPipe = commands[1];
    }
    ~Terminal()
    {
        EndCommands();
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

    // Commands to the job-control shell; it waits for its job once they end.
    void Command(char command) { ASSERT_EQ(write(commandPipe, &command, 1), 1); }
    void EndCommands()
    {
        if (commandPipe >= 0) {
            close(commandPipe);
            commandPipe = -1;
        }
    }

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
            exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        }
        return !exited;
    }

    // Waits for the program to end and returns its exit status, 128 + the
    // signal when a signal ended it, or -2 when it did not end in time.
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

    int Signal(int sig) { return kill(pid, sig); }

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
    int commandPipe = -1;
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

// Echo stays on while pixpare runs, so only the end shows that it has not
// touched the terminal.
TEST(PixpareKeyWait, NoWaitWhenOnlyAPipeOrFileCouldSeeThePrompt)
{
    ScratchDir dir;
    WriteFile(dir.Path("han.fnt"), Bytes(11520, 0));
    const std::string save = dir.Path("out.fnt");
    const std::string printed = dir.Path("printed");
    Terminal terminal({dir.Path("han.fnt"), save, "10", "12"}, Start::OutputToFile, printed);
    ASSERT_TRUE(terminal.Started());
    EXPECT_EQ(terminal.Wait(std::chrono::seconds(10)), 0) << "waited for a key nobody was shown";
    const std::string success = "WORKING......\n\nsuccess create " + save + " file.\n";
    const Bytes expected(success.begin(), success.end());
    EXPECT_EQ(ReadFile(printed), expected);
    EXPECT_FALSE(terminal.EchoOff());
}

TEST(PixpareKeyWait, BackgroundJobNeitherWaitsNorStops)
{
    ScratchDir dir;
    WriteFile(dir.Path("han.fnt"), Bytes(11520, 0));
    const std::string save = dir.Path("out.fnt");
    Terminal terminal({dir.Path("han.fnt"), save, "8", "14"}, Start::BackgroundJob);
    ASSERT_TRUE(terminal.Started());
    terminal.EndCommands();
    EXPECT_EQ(terminal.Wait(std::chrono::seconds(10)), 0) << Stopped << ": stopped";
    terminal.ReadToEnd();
    EXPECT_EQ(terminal.Seen(), "WORKING......\r\n\r\nsuccess create " + save + " file.\r\n");
    EXPECT_FALSE(terminal.EchoOff());
}

// The signals that end the wait restore the terminal and end pixpare by
// the signal itself.
TEST(PixpareKeyWait, EndingSignalsRestoreTheTerminal)
{
    for (const int sig : {SIGHUP, SIGINT, SIGTERM}) {
        ScratchDir dir;
        WriteFile(dir.Path("han.fnt"), Bytes(11520, 0));
        Terminal terminal({dir.Path("han.fnt"), dir.Path("out.fnt"), "10", "12"});
        ASSERT_TRUE(terminal.Started());
        ASSERT_TRUE(terminal.ReadUntil("file.\r\n"));
        ASSERT_TRUE(terminal.WaitEchoOff());
        ASSERT_EQ(terminal.Signal(sig), 0);
        EXPECT_EQ(terminal.Wait(std::chrono::seconds(10)), 128 + sig) << strsignal(sig);
        EXPECT_FALSE(terminal.EchoOff()) << strsignal(sig);
    }
}

// A waiting job that the shell puts into the background, then terminates,
// restores the terminal from the background without being stopped.
TEST(PixpareKeyWait, TerminatedAfterLeavingTheForegroundEndsAndRestores)
{
    ScratchDir dir;
    WriteFile(dir.Path("han.fnt"), Bytes(11520, 0));
    Terminal terminal({dir.Path("han.fnt"), dir.Path("out.fnt"), "10", "12"}, Start::ForegroundJob);
    ASSERT_TRUE(terminal.Started());
    ASSERT_TRUE(terminal.ReadUntil("file.\r\n"));
    ASSERT_TRUE(terminal.WaitEchoOff()) << "a foreground job waits";
    terminal.Command(ToBackground);
    terminal.Command(Terminate);
    terminal.EndCommands();
    EXPECT_EQ(terminal.Wait(std::chrono::seconds(10)), 128 + SIGTERM) << Stopped << ": stopped";
    EXPECT_FALSE(terminal.EchoOff());
}

} // namespace
#endif
