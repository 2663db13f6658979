// SPDX-License-Identifier: GPL-2.0-or-later
// pty.h: runs a child process on a pseudo-terminal of a given size, as if in a
// terminal window, while the parent drains (and counts) whatever it writes and can
// wait for a text to come out.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace zandrovia::bench {

struct PtyChild {
    pid_t pid = -1;
    int master = -1;
    std::atomic<bool> draining{false};
    std::atomic<long> bytesRead{0};
    std::thread drainer;
    std::mutex outputLock;
    std::string output;     // the latest of what the child wrote, up to OUTPUT_KEPT bytes
    std::function<void(const char*, std::size_t)> onRead;  // if set, given each read as it comes
    static constexpr std::size_t OUTPUT_KEPT = 1 << 16;

    // Starts child() with the terminal as its standard input and output; false if no pty.
    bool start(int columns, int rows, const std::function<void()>& child) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
        winsize size{};
        size.ws_col = (unsigned short)columns;
        size.ws_row = (unsigned short)rows;
        ::ioctl(master, TIOCSWINSZ, &size);
        const char* name = ::ptsname(master);
        if (!name) return false;
        std::fflush(nullptr);
        pid = ::fork();
        if (pid < 0) return false;
        if (pid == 0) {
            ::setsid();
            int slave = ::open(name, O_RDWR);
            ::ioctl(slave, TIOCSCTTY, 0);
            ::dup2(slave, 0);
            ::dup2(slave, 1);
            ::close(slave);
            ::close(master);
            child();
            ::_exit(0);
        }
        draining = true;
        drainer = std::thread([this] {
            char buffer[65536];
            while (draining) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0) {
                    ssize_t n = ::read(master, buffer, sizeof buffer);
                    if (n > 0) {
                        bytesRead += n;
                        if (onRead) onRead(buffer, std::size_t(n));
                        std::lock_guard<std::mutex> hold(outputLock);
                        output.append(buffer, std::size_t(n));
                        if (output.size() > OUTPUT_KEPT) output.erase(0, output.size() - OUTPUT_KEPT);
                    } else if (n < 0 && errno != EINTR && errno != EAGAIN) break;
                }
            }
        });
        return true;
    }

    void send(const char* bytes) { (void)!::write(master, bytes, std::strlen(bytes)); }

    // Waits up to seconds for text to come out, and forgets the output up to it, so that
    // a later wait looks only at what follows.
    bool waitFor(const std::string& text, double seconds) {
        for (double waited = 0; waited < seconds; waited += 0.05) {
            {
                std::lock_guard<std::mutex> hold(outputLock);
                std::size_t at = output.find(text);
                if (at != std::string::npos) {
                    output.erase(0, at + text.size());
                    return true;
                }
            }
            ::usleep(50 * 1000);
        }
        return false;
    }

    // Ends the child with a signal (unless it has ended) and waits for it.
    int stop(int sig = SIGTERM) {
        int status = 0;
        if (pid > 0) {
            if (::waitpid(pid, &status, WNOHANG) == 0) {
                ::kill(pid, sig);
                ::waitpid(pid, &status, 0);
            }
        }
        draining = false;
        if (drainer.joinable()) drainer.join();
        if (master >= 0) ::close(master);
        pid = -1;
        master = -1;
        return status;
    }

    ~PtyChild() { stop(); }
};

}  // namespace zandrovia::bench
