// SPDX-License-Identifier: GPL-2.0-or-later
// zandrovia-tournament: computer players against each other, for measuring the levels.
//
//   zandrovia-tournament [options] LEVEL LEVEL [LEVEL [LEVEL]]
//
// Plays one match for every stage and seed asked for, the players given by the levels
// (easy, normal, hard, random, idle), on a virtual clock with the match drawn as in play. The
// levels take turns in the seats from one match to the next, so no level keeps the same
// corner or the first turn of each poll. Prints the wins of every level and of every
// seat (a seat that wins more than its share points at an unfair stage), the median
// match length in passes (up to the winner's declaration) and the matches that reached
// the pass limit without a winner.
#include "computers/computer.h"
#include "console/core/core.h"
#include "console/headless/virtual_clock.h"
#include "flow/match_sequences.h"
#include "game/main_loop.h"
#include "keys/bindings.h"
#include "match/setup.h"
#include "match/state.h"
#include "stages/stage_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace zandrovia;

namespace {

const char* const USAGE =
    "Usage: zandrovia-tournament [options] LEVEL LEVEL [LEVEL [LEVEL]]\n"
    "LEVEL is easy, normal, hard, random (presses random keys) or idle (a keyboard\n"
    "player who never presses a key).\n"
    "  --file FILE        the stage file (default data/KORVAX.MAP)\n"
    "  --stages LIST      stages to play, as 1-9 or 2,5,7 (default every stage)\n"
    "  --seeds N          matches per stage, seeds 1..N (default 10)\n"
    "  --first-seed S     the first seed (default 1)\n"
    "  --limit PASSES     a match without a winner after this many passes counts as\n"
    "                     reaching the limit (default 40000)\n"
    "  --no-orb           play with the Orb off\n"
    "  --verbose          one line per match\n"
    "  --version          the name and version\n";

// [level]; a keyboard player that no key reaches is "idle": a person who never plays.
const char* const LEVEL_NAMES[] = {"idle", "easy", "normal", "hard", "random"};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "zandrovia-tournament: %s\n", message.c_str());
    std::exit(2);
}

int wholeNumber(const std::string& text, int low, int high) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || n < low || n > high)
        fail("not a number from " + std::to_string(low) + " to " + std::to_string(high) + ": " + text);
    return int(n);
}

int levelNamed(const std::string& name) {
    for (int level = LEVEL_KEYBOARD; level <= LEVEL_RANDOM_KEYS; ++level)
        if (name == LEVEL_NAMES[level]) return level;
    fail("not a level: " + name + " (easy, normal, hard, random or idle)");
}

std::vector<int> stageList(const std::string& text, int count) {
    std::vector<int> stages;
    std::stringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        const std::size_t dash = item.find('-');
        const int first = wholeNumber(item.substr(0, dash), 1, count);
        const int last = dash == std::string::npos ? first : wholeNumber(item.substr(dash + 1), first, count);
        for (int s = first; s <= last; ++s) stages.push_back(s);
    }
    if (stages.empty()) fail("no stages in " + text);
    return stages;
}

struct Result {
    int winner;     // player number; 0 when the limit came first
    int passes;
};

// One match between computers, from the set-up to the winner's declaration.
Result playMatch(const std::string& stage, const std::vector<int>& seats, int seed, int limit) {
    playerCount = int16_t(seats.size());
    for (int p = 1; p <= MAX_PLAYERS; ++p)
        computerLevel[p] = int16_t(p <= playerCount ? seats[p - 1] : int(LEVEL_KEYBOARD));
    seedRandom(seed);
    seedComputers(seed);
    decodeStage(stage, fullEOption);
    setUpMatch();
    resetComputers();
    clearKeyBuffer();
    for (int pass = 1; pass <= limit; ++pass) {
        runPass();
        if (matchOverCountdown > 0) return {winner, pass};
    }
    return {0, limit};
}

}  // namespace

int main(int argc, char** argv) {
    std::string file = "data/KORVAX.MAP", stagesText;
    int seeds = 10, firstSeed = 1, limit = 40000;
    bool verbose = false;
    orbOption = 1;
    std::vector<int> levels;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--version" || arg == "-V") {
            std::printf("zandrovia-tournament %s\n", PROGRAM_VERSION);
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (arg == "--file") file = value();
        else if (arg == "--stages") stagesText = value();
        else if (arg == "--seeds") seeds = wholeNumber(value(), 1, 1000000);
        else if (arg == "--first-seed") firstSeed = wholeNumber(value(), 0, 1000000000);
        else if (arg == "--limit") limit = wholeNumber(value(), 1, 100000000);
        else if (arg == "--no-orb") orbOption = 0;
        else if (arg == "--verbose") verbose = true;
        else if (!arg.empty() && arg[0] == '-') fail("unknown option " + arg);
        else levels.push_back(levelNamed(arg));
    }
    if (levels.size() < 2 || levels.size() > MAX_PLAYERS) fail("two to four levels, one per player (see --help)");

    std::ifstream in(file, std::ios::binary);
    if (!in) fail("cannot read " + file);
    const std::vector<std::string> stageLines = stagesOf(std::string(std::istreambuf_iterator<char>(in), {}));
    const int count = int(stageLines.size());
    if (count < 1) fail(file + " holds no stages");
    const std::vector<int> stages =
        stagesText.empty() ? stageList("1-" + std::to_string(count), count) : stageList(stagesText, count);
    for (int s : stages)
        if (stageLines[s - 1].empty())
            fail("stage " + std::to_string(s) + " of " + file + " is not 7000 characters long");

    backend = &virtualClockBackend;  // time moves only by what music would block; nothing is shown or sounded
    startVirtualClock();
    resetScreenModel();
    resetMusic();
    language = 1;
    fullEOption = 1;
    setDefaultBindings();

    std::vector<int> wins(LEVEL_RANDOM_KEYS + 1), seatWins(MAX_PLAYERS + 1), lengths;
    int matches = 0, limited = 0;
    for (int s : stages) {
        for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
            std::vector<int> seats(levels.size());
            for (std::size_t k = 0; k < levels.size(); ++k)
                seats[k] = levels[(k + std::size_t(matches)) % levels.size()];
            const Result result = playMatch(stageLines[s - 1], seats, seed, limit);
            ++matches;
            if (result.winner == 0) ++limited;
            else {
                ++wins[seats[result.winner - 1]];
                ++seatWins[result.winner];
                lengths.push_back(result.passes);
            }
            if (verbose) {
                std::printf("stage %d seed %d:", s, seed);
                for (int level : seats) std::printf(" %s", LEVEL_NAMES[level]);
                if (result.winner == 0) std::printf(" -> no winner after %d passes\n", result.passes);
                else
                    std::printf(" -> player %d (%s) after %d passes\n", result.winner,
                                LEVEL_NAMES[seats[result.winner - 1]], result.passes);
            }
        }
    }

    std::printf("matches: %d (%zu stages x %d seeds from %d)", matches, stages.size(), seeds, firstSeed);
    std::printf(", players:");
    for (int level : levels) std::printf(" %s", LEVEL_NAMES[level]);
    std::printf("%s\n", orbOption ? "" : ", Orb off");
    std::vector<int> counted;
    for (int level : levels)
        if (std::find(counted.begin(), counted.end(), level) == counted.end()) counted.push_back(level);
    std::printf("wins:");
    for (int level : counted)
        std::printf(" %s %d (%.1f%%)", LEVEL_NAMES[level], wins[level], 100.0 * wins[level] / matches);
    std::printf("\nwins by seat:");
    for (std::size_t seat = 1; seat <= levels.size(); ++seat)
        std::printf(" %zu: %d (%.1f%%)", seat, seatWins[seat], 100.0 * seatWins[seat] / matches);
    std::printf("\n");
    if (!lengths.empty()) {
        std::sort(lengths.begin(), lengths.end());
        const std::size_t n = lengths.size();
        const double median = n % 2 ? lengths[n / 2] : (lengths[n / 2 - 1] + lengths[n / 2]) / 2.0;
        std::printf("median match length: %.0f passes (shortest %d, longest %d)\n", median, lengths.front(),
                    lengths.back());
    }
    std::printf("reached the limit of %d passes: %d\n", limit, limited);
    return 0;
}
