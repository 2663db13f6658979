// CPU the real program uses while a polling screen (the language choice) waits for a
// key for 10 s, on a terminal of 100 x 30, measured from /proc.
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

void idleCpu(benchmark::State& state) {
    double seconds = double(state.range(0));
    for (auto _ : state) {
        zandrovia::bench::PtyChild game;
        bool started = game.start(100, 30, [] {
            ::setenv("TERM", "xterm-256color", 1);
            ::execl(ZANDROVIA_BINARY, "zandrovia", "--mute", (char*)nullptr);
        });
        if (!started) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        ::usleep(1000 * 1000);  // start-up and the first screen
        double before = cpuSeconds(game.pid);
        auto start = std::chrono::steady_clock::now();
        ::usleep(useconds_t(seconds * 1e6));
        double used = cpuSeconds(game.pid) - before;
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        long bytes = game.bytesRead;
        int status = game.stop();
        if (before < 0 || !WIFEXITED(status)) {
            state.SkipWithError("the program did not run to the end");
            return;
        }
        state.counters["cpu_percent_of_a_core"] = 100 * used / wall;
        state.counters["bytes_written"] = double(bytes);
    }
}

BENCHMARK(idleCpu)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
