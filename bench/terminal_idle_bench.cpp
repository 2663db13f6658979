// CPU the real program uses while a polling screen waits for a key for 10 s, on a
// terminal of 100 x 30, measured from /proc: the language choice (the first screen),
// the stage selection (after the language, the logo, the title and Start) and the
// keyboard configuration (Options in the menu), whose marker flickers all along.
#include "pty.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// User and system CPU seconds of a process so far.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) stime = std::stod(field);
    }
    return (utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

enum Screen { LANGUAGE_CHOICE = 0, STAGE_SELECTION = 1, KEYBOARD_CONFIGURATION = 2 };

// Plays the program up to the screen; false if it did not get there.
bool reach(zandrovia::bench::PtyChild& game, Screen where) {
    if (!game.waitFor("1 = English", 10)) return false;
    if (where == LANGUAGE_CHOICE) return true;
    game.send("1");
    if (!game.waitFor("Gotta blast 'em all", 40)) return false;  // the logo, then the title and its menu
    ::usleep(300 * 1000);
    if (where == KEYBOARD_CONFIGURATION) {
        game.send("\x1b[B");  // Down to Options
        ::usleep(200 * 1000);
        game.send("\r");
        return game.waitFor("KEYBOARD", 10);
    }
    game.send("\r");  // Start
    return game.waitFor("STAGE SELECT", 10);
}

void idleCpu(benchmark::State& state) {
    Screen where = Screen(state.range(0));
    double seconds = 10;
    for (auto _ : state) {
        zandrovia::bench::PtyChild game;
        bool started = game.start(100, 30, [] {
            if (::chdir(ZANDROVIA_SOURCE_DIR "/data") != 0) ::_exit(1);
            ::setenv("TERM", "xterm-256color", 1);
            ::execl(ZANDROVIA_BINARY, "zandrovia", "--mute", (char*)nullptr);
        });
        if (!started) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        if (!reach(game, where)) {
            game.stop();
            state.SkipWithError("the program did not reach the screen");
            return;
        }
        ::usleep(1000 * 1000);  // the screen settles
        double before = cpuSeconds(game.pid);
        long bytesBefore = game.bytesRead;
        auto start = std::chrono::steady_clock::now();
        ::usleep(useconds_t(seconds * 1e6));
        double used = cpuSeconds(game.pid) - before;
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        long bytes = game.bytesRead - bytesBefore;
        int status = game.stop();
        if (before < 0 || !WIFEXITED(status)) {
            state.SkipWithError("the program did not run to the end");
            return;
        }
        state.counters["cpu_percent_of_a_core"] = 100 * used / wall;
        state.counters["bytes_written_while_waiting"] = double(bytes);
    }
}

BENCHMARK(idleCpu)->ArgName("screen")->Arg(LANGUAGE_CHOICE)->Arg(STAGE_SELECTION)->Arg(KEYBOARD_CONFIGURATION)->Iterations(1)
    ->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
