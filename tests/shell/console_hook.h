// console_hook.h: lets an in-process test act while the program under test runs. On
// top of the test console, the hook runs at every poll and every music wait, the points
// where a person at the keyboard could press a key or look at the screen.
//
//   TestConsole console;
//   ConsoleHook hook([&] { if (screenShows("Start")) pushKey("\r"); });
//   runTitleAndMenu();
#pragma once

#include "support/test_console.h"

#include <functional>
#include <string>

namespace zandrovia {

class ConsoleHook {
public:
    explicit ConsoleHook(std::function<void()> onChance) {
        procedure() = std::move(onChance);
        inner() = backend;
        hooked() = *backend;
        hooked().pump = [] {
            inner()->pump();
            run();
        };
        hooked().waitUntil = [](double t) {
            inner()->waitUntil(t);
            run();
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
        running = true;
        procedure()();
        running = false;
    }
};

// Whether text (UTF-8) stands anywhere on the screen.
inline bool screenShows(const std::string& text) {
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        if (screenRowText(row).find(text) != std::string::npos) return true;
    return false;
}

}  // namespace zandrovia
