// SPDX-License-Identifier: GPL-2.0-or-later
// What the real program spends while a screen waits for a key, on a terminal of
// 100 x 30, measured from /proc over 10 s once the screen has stood still for a few
// seconds: CPU (user and system) and wake-ups (context switches of all its threads).
// The screens: the language choice, the stage selection, the player count, the first
// Help page, "Press any key" before a match, the exit question (its prompt changes
// colour on music) and the keyboard configuration, whose marker flickers all along.
//
// Given another build (--baseline PATH, or ZANDROVIA_BASELINE), both run at once on
// their own terminals, so that the load of a shared machine falls on both alike; the
// counters then hold the figures of both and their ratios (this build / baseline).
#include "pty.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <thread>
#include <string>
#include <vector>

namespace {

std::string baseline;  // the other build's binary, if any

// Calls take with the /proc folder of every thread of the process; false if it is gone.
template <typename Take> bool eachThread(pid_t pid, Take take) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir) return false;
    while (dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.') take(tasks + "/" + entry->d_name);
    ::closedir(dir);
    return true;
}

// Seconds all threads of a process have run so far (schedstat, in nanoseconds, finer
// than the clock ticks of stat).
double cpuSeconds(pid_t pid) {
    double total = 0;
    bool there = eachThread(pid, [&](const std::string& task) {
        std::ifstream in(task + "/schedstat");
        double ns = 0;
        if (in >> ns) total += ns / 1e9;
    });
    return there ? total : -1;
}

// Every time a thread of the process was switched out: it went to sleep (voluntary) or
// was preempted; either way it had woken before.
long contextSwitches(pid_t pid) {
    long total = 0;
    bool there = eachThread(pid, [&](const std::string& task) {
        std::ifstream in(task + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
    });
    return there ? total : -1;
}

struct Step {
    const char* keys;       // sent first, if any
    const char* shows;      // then awaited in the output
    double seconds;         // ... this long at most
    double pause;           // and then this long before the next step
};

struct Screen {
    const char* name;
    std::vector<Step> steps;
};

const Step LANGUAGE = {nullptr, "1 = English", 10, 0};
const Step TITLE = {"1", "Gotta blast 'em all", 40, 0.3};  // the logo, then the title and its menu
const Step STAGES = {"\r", "STAGE SELECT", 10, 0};
const Step PLAYERS = {"\r", "HOW MANY PLAYERS", 10, 0};
const Step MATCH_INTRO = {"\r", "k e y", 10, 0};            // 40 columns: every letter a double cell
const Step MATCH = {" ", "G O", 15, 1.5};                  // past "GO !!": the match takes keys

// clang-format off
const Screen SCREENS[] = {
    {"language choice", {LANGUAGE}},
    {"stage selection", {LANGUAGE, TITLE, STAGES}},
    {"player count", {LANGUAGE, TITLE, STAGES, PLAYERS}},
    {"help page", {LANGUAGE, TITLE, {"\x1b[B", nullptr, 0, 0.2}, {"\x1b[B", nullptr, 0, 0.2}, {"\r", "RULES", 10, 0}}},
    {"press any key", {LANGUAGE, TITLE, STAGES, PLAYERS, MATCH_INTRO}},
    {"exit question", {LANGUAGE, TITLE, STAGES, PLAYERS, MATCH_INTRO, MATCH, {"\x1b", "E X I T", 10, 0}}},
    {"keyboard configuration", {LANGUAGE, TITLE, {"\x1b[B", nullptr, 0, 0.2}, {"\r", "KEYBOARD", 10, 0}}},
};
// clang-format on
constexpr int SCREEN_COUNT = int(sizeof SCREENS / sizeof SCREENS[0]);

constexpr double SETTLE = 4;    // past the seconds after the last change in which polls still look often
constexpr double MEASURED = 10;

struct Run {
    zandrovia::bench::PtyChild game;
    double cpu = 0;
    long switches = 0;

    bool start(const std::string& binary) {
        return game.start(100, 30, [binary] {
            if (::chdir(ZANDROVIA_SOURCE_DIR "/data") != 0) ::_exit(1);
            ::setenv("TERM", "xterm-256color", 1);
            ::execl(binary.c_str(), "zandrovia", "--mute", (char*)nullptr);
        });
    }
    bool reach(const Screen& screen) {
        for (const Step& step : screen.steps) {
            if (step.keys) game.send(step.keys);
            if (step.shows && !game.waitFor(step.shows, step.seconds)) return false;
            if (step.pause > 0) ::usleep(useconds_t(step.pause * 1e6));
        }
        return true;
    }
    void begin() {
        cpu = cpuSeconds(game.pid);
        switches = contextSwitches(game.pid);
    }
    void end() {
        cpu = cpuSeconds(game.pid) - cpu;
        switches = contextSwitches(game.pid) - switches;
    }
};

void idle(benchmark::State& state) {
    const Screen& screen = SCREENS[state.range(0)];
    state.SetLabel(screen.name);
    for (auto _ : state) {
        std::vector<std::unique_ptr<Run>> runs;
        runs.push_back(std::make_unique<Run>());
        if (!baseline.empty()) runs.push_back(std::make_unique<Run>());
        for (std::size_t i = 0; i < runs.size(); ++i)
            if (!runs[i]->start(i == 0 ? std::string(ZANDROVIA_BINARY) : baseline)) {
                state.SkipWithError("no pseudo-terminal");
                return;
            }
        // Both are led to the screen at once.
        std::vector<std::thread> leading;
        std::vector<char> reached(runs.size(), 0);
        for (std::size_t i = 0; i < runs.size(); ++i)
            leading.emplace_back([&, i] { reached[i] = runs[i]->reach(screen); });
        for (auto& thread : leading) thread.join();
        for (char ok : reached)
            if (!ok) {
                state.SkipWithError("the program did not reach the screen");
                return;
            }
        ::usleep(useconds_t(SETTLE * 1e6));
        for (auto& run : runs) run->begin();
        auto start = std::chrono::steady_clock::now();
        ::usleep(useconds_t(MEASURED * 1e6));
        for (auto& run : runs) run->end();
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (auto& run : runs) {
            int status = run->game.stop();
            if (!WIFEXITED(status) && !(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)) {
                state.SkipWithError("the program did not run to the end");
                return;
            }
        }
        state.counters["cpu_percent"] = 100 * runs[0]->cpu / wall;
        state.counters["wakeups_per_s"] = double(runs[0]->switches) / wall;
        if (runs.size() > 1) {
            state.counters["base_cpu_percent"] = 100 * runs[1]->cpu / wall;
            state.counters["base_wakeups_per_s"] = double(runs[1]->switches) / wall;
            state.counters["cpu_ratio"] = runs[1]->cpu > 0 ? runs[0]->cpu / runs[1]->cpu : 0;
            state.counters["wakeups_ratio"] =
                runs[1]->switches > 0 ? double(runs[0]->switches) / double(runs[1]->switches) : 0;
        }
    }
}

BENCHMARK(idle)
    ->ArgName("screen")
    ->DenseRange(0, SCREEN_COUNT - 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

// --baseline PATH is ours; the rest goes to the benchmark library.
int main(int argc, char** argv) {
    if (const char* given = std::getenv("ZANDROVIA_BASELINE")) baseline = given;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--baseline") == 0 && i + 1 < argc) baseline = argv[++i];
        else if (std::strncmp(argv[i], "--baseline=", 11) == 0) baseline = argv[i] + 11;
        else rest.push_back(argv[i]);
    }
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
