// SPDX-License-Identifier: GPL-2.0-or-later
// The native client in a terminal, as a player meets it: `zandrovia --join URL` on a
// pseudo-terminal (xterm's 256 colours, no kitty keyboard protocol), this process being
// the terminal. It takes the menus into a two-player match on the first stage, then types
// KEYS arrows (Right and Left in turn) 60..100 ms apart into the terminal, and notes when
// each byte of the key went into the pty and when the pty held a whole frame (up to the
// end of its synchronized update) that shows player 1 at a new X. web_online_bench.mjs
// runs it beside the page, against the same server; it prints both lists of times (ms on
// one clock) as JSON and leaves pairing them to the caller.
//
//   join_key_to_screen CLIENT ws://HOST:PORT/new [KEYS]   # default 300
#include "console/terminal/vt_model.h"
#include "pty.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace zandrovia;
using Clock = std::chrono::steady_clock;

constexpr int COLUMNS = 100, ROWS = 30;
const std::string FRAME_END = "\x1b[?2026l", ASK_ATTRIBUTES = "\x1b[c";

double now() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

struct Terminal {
    bench::PtyChild child;
    std::mutex lock;
    VtModel screen{COLUMNS, ROWS, ColourMode::Cube256};
    std::string pending;         // bytes read and not yet fed: the frame they start is not whole
    std::size_t scanned = 0;     // ... of them, those looked through for questions
    std::string shownX;          // player 1's X on the screen, once a panel shows
    std::vector<double> moves;   // when a whole frame first showed a new X

    std::string rowText(int r) {
        std::string text;
        for (int c = 0; c < COLUMNS; ++c) {
            char32_t g = screen.at(r, c).glyph;
            text += g < 0x80 ? char(g) : '?';
        }
        return text;
    }

    // In the pty's reader: the terminal's side of the bytes as they come.
    void take(const char* bytes, std::size_t n) {
        double at = now();
        std::lock_guard<std::mutex> hold(lock);
        pending.append(bytes, n);
        // A terminal answers the device attributes question at once (the client asks it
        // beside kitty's, which this terminal, like xterm, leaves unanswered).
        for (std::size_t q; (q = pending.find(ASK_ATTRIBUTES, scanned > 2 ? scanned - 2 : 0)) != std::string::npos;)
            scanned = q + ASK_ATTRIBUTES.size(), child.send("\x1b[?62c");
        scanned = pending.size();
        std::size_t end = pending.rfind(FRAME_END);
        if (end == std::string::npos) return;
        end += FRAME_END.size();
        screen.feed(pending.substr(0, end));
        pending.erase(0, end);
        scanned -= end;
        for (int r = 0; r < ROWS; ++r) {
            std::string text = rowText(r), value;
            std::size_t x = text.find("X="), step = 1;
            if (x == std::string::npos) x = text.find("X = "), step = 2;
            if (x == std::string::npos) continue;
            for (std::size_t c = x + 2 * step; c < text.size() && text[c] != ' '; c += step) value += text[c];
            if (!shownX.empty() && value != shownX) moves.push_back(at);
            shownX = value;
            break;
        }
    }

    // The screen shows text, as it is or at double width (each character and a blank: the
    // game's 40-column screens).
    bool showing(const std::string& text) {
        std::string wide;
        for (char c : text) wide += wide.empty() ? std::string(1, c) : std::string(" ") + c;
        for (int r = 0; r < ROWS; ++r) {
            std::string row = rowText(r);
            if (row.find(text) != std::string::npos || row.find(wide) != std::string::npos) return true;
        }
        return false;
    }

    bool waitUntil(const std::string& text, bool shown, double seconds) {
        for (double until = now() + seconds * 1000; now() < until; ::usleep(10 * 1000)) {
            std::lock_guard<std::mutex> hold(lock);
            if (showing(text) == shown) return true;
        }
        return false;
    }
};

void print(const char* name, const std::vector<double>& times) {
    std::printf("\"%s\":[", name);
    for (std::size_t i = 0; i < times.size(); ++i) std::printf("%s%.3f", i ? "," : "", times[i]);
    std::printf("]");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s CLIENT ws://HOST:PORT/new [KEYS]\n", argv[0]);
        return 2;
    }
    const int keys = argc > 3 ? std::atoi(argv[3]) : 300;
    Terminal terminal;
    terminal.child.onRead = [&](const char* bytes, std::size_t n) { terminal.take(bytes, n); };
    bool started = terminal.child.start(COLUMNS, ROWS, [&] {
        ::setenv("TERM", "xterm-256color", 1);
        ::unsetenv("COLORTERM");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        char join[] = "--join", noConfig[] = "--no-config";
        char* args[] = {argv[1], join, argv[2], noConfig, nullptr};
        ::execv(argv[1], args);
        ::_exit(126);
    });
    if (!started) return std::fprintf(stderr, "no pseudo-terminal\n"), 1;
    // The menus as the page takes them, a fifth of a second after each screen shows.
    auto step = [&](const char* key, const char* next) {
        terminal.child.send(key);
        bool shown = terminal.waitUntil(next, true, 20);
        ::usleep(200 * 1000);
        return shown;
    };
    bool ready = terminal.waitUntil("2 = Espa", true, 60) && (::usleep(200 * 1000), step("1", "Start")) &&
                 step("\r", "STAGE SELECT") && step("\r", "HOW MANY PLAYERS") && step("\r", "Press any key") &&
                 step(" ", "GO !!") && terminal.waitUntil("GO !!", false, 10);
    if (!ready) {
        std::lock_guard<std::mutex> hold(terminal.lock);
        std::fprintf(stderr, "the match did not start; the screen:\n");
        for (int r = 0; r < ROWS; ++r) std::fprintf(stderr, "%s\n", terminal.rowText(r).c_str());
        return 1;
    }
    ::usleep(1000 * 1000);
    std::vector<double> sent;
    for (int i = 0; i < keys; ++i) {
        sent.push_back(now());
        terminal.child.send(i % 2 ? "\x1b[D" : "\x1b[C");
        ::usleep(useconds_t((60 + (i * 7) % 40) * 1000));  // off the beat of the passes
    }
    ::usleep(300 * 1000);
    terminal.child.stop();
    std::lock_guard<std::mutex> hold(terminal.lock);
    std::printf("{");
    print("keys", sent);
    std::printf(",");
    print("moves", terminal.moves);
    std::printf("}\n");
    return 0;
}
