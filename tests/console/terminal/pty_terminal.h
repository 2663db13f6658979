// SPDX-License-Identifier: GPL-2.0-or-later
// pty_terminal.h: the real binary on a pseudo-terminal, with the test as the terminal:
// it sees every byte the program writes and types (or answers) whatever it likes.
//
//   PtyTerminal terminal(100, 30, {"--mute"});
//   ASSERT_TRUE(terminal.waitFor("\x1b[?u"));        // what the program asked
//   terminal.type("\x1b[?0u\x1b[?62c");              // what a terminal answers
//   int status = terminal.finish();                 // its exit status, as waitpid gives it
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zandrovia {

class PtyTerminal {
public:
    PtyTerminal(int columns, int rows, std::vector<std::string> arguments) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        winsize size{};
        size.ws_col = (unsigned short)columns;
        size.ws_row = (unsigned short)rows;
        ::ioctl(master, TIOCSWINSZ, &size);
        const char* name = ::ptsname(master);
        if (!name) return;
        pid = ::fork();
        if (pid != 0) return;
        ::setsid();
        int slave = ::open(name, O_RDWR);
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        ::close(slave);
        ::close(master);
        if (::chdir(ZANDROVIA_SOURCE_DIR "/data") != 0) ::_exit(125);
        ::setenv("TERM", "xterm-256color", 1);
        ::unsetenv("COLORTERM");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv{const_cast<char*>(ZANDROVIA_BINARY)};
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execv(ZANDROVIA_BINARY, argv.data());
        ::_exit(126);
    }
    ~PtyTerminal() { finish(SIGKILL); }
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    bool started() const { return pid > 0; }
    void signal(int sig) const {
        if (pid > 0) ::kill(pid, sig);
    }

    // Waits up to seconds for text in what the program wrote after the last text waited for.
    bool waitFor(const std::string& text, double seconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            std::size_t at = output.find(text, seen);
            if (at != std::string::npos) {
                seen = at + text.size();
                return true;
            }
            if (std::chrono::steady_clock::now() >= until || !drain(0.05)) return false;
        }
    }

    // The next wait looks at everything the program wrote.
    void rewind() { seen = 0; }

    // Reads what the program writes for that long.
    void idle(double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until && drain(0.01)) {}
    }

    void type(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return;
            done += std::size_t(n);
        }
    }

    // The program's exit status, sending it sig first when it has not ended within seconds.
    int finish(int sig = SIGTERM, double seconds = 5) {
        if (pid <= 0) return -1;
        int status = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                ::kill(pid, sig);
                until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                sig = SIGKILL;
            }
            drain(0.01);
        }
        while (drain(0)) {}
        pid = -1;
        ::close(master);
        master = -1;
        return status;
    }

    std::string output;     // every byte the program wrote

private:
    int master = -1;
    pid_t pid = -1;
    std::size_t seen = 0;

    // Takes what the program wrote within seconds; false once the terminal is closed.
    bool drain(double seconds) {
        if (master < 0) return false;
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, int(seconds * 1000)) <= 0) return true;
        char bytes[65536];
        ssize_t n = ::read(master, bytes, sizeof bytes);
        if (n > 0) output.append(bytes, std::size_t(n));
        return n > 0 || (n < 0 && errno == EINTR);
    }
};

}  // namespace zandrovia
