// SPDX-License-Identifier: GPL-2.0-or-later
// CPU and wake-ups a second of the real window under Xvfb with SDL's software renderer,
// on screens that stand still (the stage selection, the player count, Help, "Press any
// key", the exit question, whose prompt changes colour on music, a kept final screen,
// the keyboard configuration, whose marker flickers) and in a match of four computers,
// for this build and for
// a build of the code before (ZANDROVIA_BASELINE names its binary), run back to back in
// each case so that a shared machine loads both alike. Run it on an X server:
//
//   export ZANDROVIA_BASELINE=/tmp/base/zandrovia
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/rel/bench/window_cpu_bench
//
// The screens are reached with xdotool and read through PrintScreen and picture-text.
//
// The floor rows measure the least any X client can spend on the exit question's pace of
// 17 pictures a second on this machine: a bare Xlib program that sleeps on its
// connection until the next picture is due and then only wakes (put:0), or also fills one
// strip of its window in the next colour and flushes it to the server (put:1).
#include <benchmark/benchmark.h>

#ifdef ZANDROVIA_BENCH_X11
#include <X11/Xlib.h>
#include <poll.h>
#endif
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#ifndef ZANDROVIA_PICTURE_TEXT  // built without the tests: the tool from the PATH
#define ZANDROVIA_PICTURE_TEXT "picture-text"
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// User and system CPU seconds, and context switches, of a process so far: of the game's
// own thread, and of the threads SDL starts beside it (audio, X events), apart.
struct Usage {
    double cpu = -1;
    long switches = 0;
    long otherSwitches = 0;
};

long switchesOf(const std::string& task) {
    long total = 0;
    std::ifstream status(task + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.find("ctxt_switches:") != std::string::npos) total += std::stol(line.substr(line.find(':') + 1));
    return total;
}

// CPU from schedstat (nanoseconds, where stat counts in ticks of 10 ms: 0.1 % over 10 s).
Usage usageOf(pid_t pid) {
    Usage u;
    const std::string folder = "/proc/" + std::to_string(pid);
    std::error_code error;
    double ns = 0;
    bool any = false;
    for (const auto& task : fs::directory_iterator(folder + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double run = 0;
        if (schedstat >> run) ns += run, any = true;
        const long n = switchesOf(task.path().string());
        (task.path().filename() == std::to_string(pid) ? u.switches : u.otherSwitches) += n;
    }
    if (any) u.cpu = ns / 1e9;
    return u;
}

std::string output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

enum Screen {
    LOGO,
    STAGE_SELECTION,
    KEYBOARD_CONFIGURATION,
    MATCH_OF_FOUR_COMPUTERS,
    PLAYER_COUNT,
    HELP_PAGE,
    PRESS_ANY_KEY,
    EXIT_QUESTION,
    KEPT_FINAL_SCREEN,  // the stage file missing: its message stays until a key
};
const char* const SCREEN_NAMES[] = {
    "logo",      "stage selection", "keyboard configuration", "match of four computers", "player count",
    "help page", "press any key",   "exit question",          "kept final screen"};

struct Game {
    pid_t pid = -1;
    std::string window;
    fs::path folder;
    int shots = 0;

    // In a folder of its own holding the stage file, where PrintScreen's pictures go.
    bool start(const std::string& binary, Screen where) {
        folder = fs::temp_directory_path() / ("window_cpu_bench." + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (where != KEPT_FINAL_SCREEN)
            fs::create_symlink(ZANDROVIA_SOURCE_DIR "/data/KORVAX.MAP", folder / "KORVAX.MAP");
        pid = ::fork();
        if (pid == 0) {
            if (::chdir(folder.c_str()) != 0) ::_exit(1);
            ::setenv("SDL_RENDER_DRIVER", "software", 1);
            ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::setenv("XDG_PICTURES_DIR", folder.c_str(), 1);  // a build that saves there, not here, saves under it
            ::unsetenv("SDL_VIDEODRIVER");
            ::unsetenv("WAYLAND_DISPLAY");
            if (!::freopen("/dev/null", "w", stdout) || !::freopen("/dev/null", "w", stderr)) ::_exit(1);
            if (where == MATCH_OF_FOUR_COMPUTERS)
                ::execl(binary.c_str(), "zandrovia", "--window", "--mute", "--computer", "1,2,3,4", (char*)nullptr);
            ::execl(binary.c_str(), "zandrovia", "--window", "--mute", (char*)nullptr);
            ::_exit(127);
        }
        window =
            output("timeout 20 xdotool search --sync --pid " + std::to_string(pid) + " --name '^Zandrovia$' | head -1");
        while (!window.empty() && window.back() == '\n') window.pop_back();
        return !window.empty() && key("");
    }
    bool key(const std::string& keys) {
        std::string focus = "xdotool windowfocus --sync " + window;
        return std::system((focus + (keys.empty() ? "" : " key " + keys) + " >/dev/null 2>&1").c_str()) == 0;
    }
    // The screen's text through PrintScreen; empty when no picture came.
    std::string text() {
        fs::path picture;
        key("Print");
        for (int i = 0; i < 100 && picture.empty(); ++i) {
            std::this_thread::sleep_for(50ms);
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                if (entry.path().extension() == ".png") picture = entry.path();
        }
        if (picture.empty()) return "";
        std::this_thread::sleep_for(100ms);  // the picture is written whole
        std::string shown = output(std::string(ZANDROVIA_PICTURE_TEXT) + " " + picture.string());
        fs::remove(picture);
        return shown;
    }
    bool waitFor(const std::string& words, double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (text().find(words) != std::string::npos) return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
    bool reach(Screen where) {
        if (!waitFor("1 = English", 20) || !key("1")) return false;
        if (where == LOGO) return waitFor("E N T E R T A I N M E N T", 20);
        if (!waitFor("Gotta blast 'em all", 60)) return false;
        std::this_thread::sleep_for(300ms);
        if (where == KEYBOARD_CONFIGURATION) return key("Down") && key("Return") && waitFor("KEYBOARD", 10);
        if (where == HELP_PAGE) return key("Down") && key("Down") && key("Return") && waitFor("RULES", 10);
        if (!key("Return")) return false;
        if (where == KEPT_FINAL_SCREEN) return waitFor("KORVAX.MAP not found", 10);
        if (!waitFor("STAGE SELECT", 10)) return false;
        if (where == STAGE_SELECTION) return true;
        if (!key("Return") || !waitFor("HOW MANY PLAYERS", 10)) return false;
        if (where == PLAYER_COUNT) return true;
        if (where != MATCH_OF_FOUR_COMPUTERS) {
            if (!key("Return") || !waitFor("Press any key", 10)) return false;
            if (where == PRESS_ANY_KEY) return true;
            if (!key("space") || !waitFor("GO !!", 15)) return false;
            std::this_thread::sleep_for(1500ms);  // past "GO !!": the match takes keys
            return key("Escape") && waitFor("EXIT?", 10);
        }
        return key("Right") && key("Right") && key("Return") && waitFor("Press any key", 10) && key("space") &&
               waitFor("CPU 4", 10);
    }
    ~Game() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        if (!folder.empty()) fs::remove_all(folder);
    }
};

struct Measure {
    double cpuPercent = -1, wakeups = 0, otherWakeups = 0;  // the game's thread, SDL's threads
};

// What a running process spends over the next `seconds`.
Measure measureOver(pid_t pid, double seconds) {
    const Usage before = usageOf(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const Usage after = usageOf(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (before.cpu < 0 || after.cpu < 0) return {};
    return {100 * (after.cpu - before.cpu) / wall, double(after.switches - before.switches) / wall,
            double(after.otherSwitches - before.otherSwitches) / wall};
}

Measure measure(const std::string& binary, Screen where) {
    Game game;
    if (!game.start(binary, where) || !game.reach(where)) return {};
    // The logo's maker line runs through its colours for a few seconds only; a screen
    // that stands still sleeps once nothing has happened on it for 3 s.
    std::this_thread::sleep_for(where == LOGO ? 200ms : where == MATCH_OF_FOUR_COMPUTERS ? 1000ms : 4000ms);
    return measureOver(game.pid, where == LOGO ? 2.5 : 10);
}

void windowCpu(benchmark::State& state) {
    const Screen where = Screen(state.range(0));
    const char* baseline = std::getenv("ZANDROVIA_BASELINE");
    if (!std::getenv("DISPLAY")) return state.SkipWithError("no X server: run it under xvfb-run");
    state.SetLabel(SCREEN_NAMES[where]);
    for (auto _ : state) {
        const Measure now = measure(ZANDROVIA_BINARY, where);
        if (now.cpuPercent < 0) return state.SkipWithError("this build did not reach the screen");
        state.counters["cpu_percent"] = now.cpuPercent;
        state.counters["wakeups_per_s"] = now.wakeups;
        state.counters["sdl_wakeups_per_s"] = now.otherWakeups;
        if (!baseline || !*baseline) continue;
        const Measure before = measure(baseline, where);
        if (before.cpuPercent < 0) return state.SkipWithError("the baseline did not reach the screen");
        state.counters["before_cpu_percent"] = before.cpuPercent;
        state.counters["before_wakeups_per_s"] = before.wakeups;
        state.counters["before_sdl_wakeups_per_s"] = before.otherWakeups;
        state.counters["cpu_ratio"] = before.cpuPercent > 0 ? now.cpuPercent / before.cpuPercent : 0;
        state.counters["wakeups_ratio"] = before.wakeups > 0 ? now.wakeups / before.wakeups : 0;
    }
}

BENCHMARK(windowCpu)
    ->ArgName("screen")
    ->DenseRange(LOGO, KEPT_FINAL_SCREEN)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

#ifdef ZANDROVIA_BENCH_X11
// The bare client: a window of 1280 x 800, a picture every 1/17 s.
[[noreturn]] void floorClient(bool put) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) ::_exit(1);
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1280, 800, 0,
                                              BlackPixel(display, screen), BlackPixel(display, screen));
    XSelectInput(display, window, ExposureMask | KeyPressMask);
    XMapWindow(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XFlush(display);
    const auto pace = std::chrono::microseconds(1'000'000 / 17);
    auto due = std::chrono::steady_clock::now() + pace;
    for (unsigned long colour = 0;; colour = (colour + 0x111111) & 0xffffff) {
        for (;;) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            ::poll(&connection, 1, int(left.count()));
        }
        due += pace;
        if (!put) continue;
        XSetForeground(display, gc, colour);
        XFillRectangle(display, window, gc, 0, 384, 1280, 32);
        XFlush(display);
    }
}

void windowFloor(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) return state.SkipWithError("no X server: run it under xvfb-run");
    state.SetLabel(state.range(0) ? "wake and put to X" : "wake only");
    for (auto _ : state) {
        const pid_t pid = ::fork();
        if (pid == 0) floorClient(state.range(0) != 0);
        std::this_thread::sleep_for(2s);
        const Measure m = measureOver(pid, 10);
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        if (m.cpuPercent < 0) return state.SkipWithError("the bare client did not run");
        state.counters["cpu_percent"] = m.cpuPercent;
        state.counters["wakeups_per_s"] = m.wakeups;
    }
}

BENCHMARK(windowFloor)->ArgName("put")->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
