// console_hook.h: lets an in-process test act while the program under test runs. On
// top of the test console, the hook runs at every poll and every music wait, the points
// where a person at the keyboard could press a key or look at the screen.
//
//   TestConsole console;
//   ConsoleHook hook([&] { if (screenShows("Start")) pushKey("\r"); });
//   runTitleAndMenu();
//
// A program that runs on past HOOK_TIME_LIMIT virtual seconds, or gives the hook a
// million chances without time moving on (a procedure that feeds keys to flushKeys at
// every chance), throws, so that a test that never gets its way fails instead of hanging.
#pragma once

#include "support/test_console.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace zandrovia {

inline constexpr double HOOK_TIME_LIMIT = 600;

class ConsoleHook {
public:
    explicit ConsoleHook(std::function<void()> onChance) {
        procedure() = std::move(onChance);
        inner() = backend;
        hooked() = *backend;
        hooked().wait = [](double until) {
            inner()->wait(until);
            if (waitKind() != WaitKind::Idle) run();
        };
        backend = &hooked();
    }
    ~ConsoleHook() {
        backend = inner();
        procedure() = nullptr;
    }
    ConsoleHook(const ConsoleHook&) = delete;
    ConsoleHook& operator=(const ConsoleHook&) = delete;

private:
    static std::function<void()>& procedure() {
        static std::function<void()> f;
        return f;
    }
    static const Backend*& inner() {
        static const Backend* b = nullptr;
        return b;
    }
    static Backend& hooked() {
        static Backend b;
        return b;
    }
    static void run() {
        static bool running = false;  // the procedure itself may poll or draw
        if (running || !procedure()) return;
        static double lastTime = -1;
        static long standingStill = 0;
        double now = backend->now();
        if (now > HOOK_TIME_LIMIT) throw std::runtime_error("the program ran on for too long");
        standingStill = now == lastTime ? standingStill + 1 : 0;
        lastTime = now;
        if (standingStill > 1000000) throw std::runtime_error("the program stands still");
        running = true;
        procedure()();
        running = false;
    }
};

// The text (UTF-8) of length cells from row, column.
inline std::string screenText(int row, int column, int length) {
    std::string codes;
    for (int c = column; c < column + length && c <= screen.width; ++c) codes += char(screen.cells[row - 1][c - 1].code);
    return utf8(codes);
}

// Whether text (UTF-8) stands anywhere on the screen.
inline bool screenShows(const std::string& text) {
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        if (screenRowText(row).find(text) != std::string::npos) return true;
    return false;
}

}  // namespace zandrovia
