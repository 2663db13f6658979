// SPDX-License-Identifier: GPL-2.0-or-later
// --computer and --level: the names of the levels on the command line, and the levels as
// a recording's header holds them ("computer 0,3,0,1", "level 2"), whose line checks them.
#include "computers/computer_options.h"

#include "match/world.h"

#include <algorithm>
#include <string>

namespace zandrovia {

namespace {

// The levels by name, [level]; random keys only in a list.
const char* const LEVEL_NAMES[] = {"", "easy", "normal", "hard", "random"};
constexpr int LIST_DEFAULT = -1;  // a player of the list without a level of its own

int listed[MAX_PLAYERS + 1];      // as --computer gives them
int listLevel = LEVEL_NORMAL;     // as --level gives it
int settledLevels[MAX_PLAYERS + 1];
int settledDefault = LEVEL_NORMAL;

// The level named text, up to last; 0 and the fault when it names none.
int levelNamed(const char* option, const std::string& text, int last, std::string& fault) {
    for (int level = LEVEL_EASY; level <= last; ++level)
        if (text == LEVEL_NAMES[level]) return level;
    fault = std::string(option) + " needs a level of easy, normal or hard, not '" + messageQuote(text) + "'";
    return 0;
}

// "2,3:hard,4:easy": players 1..4, each at most once, each with a level or none.
std::string takeList(const char* value) {
    const std::string list = value;
    std::string fault;
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, end - start);
        const std::size_t colon = item.find(':');
        const std::string number = item.substr(0, colon);
        if (number.size() != 1 || number[0] < '1' || number[0] > '0' + MAX_PLAYERS)
            return "--computer needs player numbers 1 to 4, as in 2,3:hard, not '" + messageQuote(list) + "'";
        int& level = listed[number[0] - '0'];
        if (level != LEVEL_KEYBOARD) return "--computer names player " + number + " twice";
        level = colon == std::string::npos ? LIST_DEFAULT
                                           : levelNamed("--computer", item.substr(colon + 1), LEVEL_RANDOM_KEYS, fault);
        if (!fault.empty() || end == list.size()) return fault;
        start = end + 1;
    }
}

std::string givenList() {
    std::string text;
    for (int p = 1; p <= MAX_PLAYERS; ++p)
        text += std::to_string(listed[p] == LIST_DEFAULT ? listLevel : listed[p]) + (p < MAX_PLAYERS ? "," : "");
    return text;
}

// The header's values, already checked by its line.
void settleList(const std::string& text) {
    for (int p = 1; p <= MAX_PLAYERS; ++p) settledLevels[p] = text[2 * (p - 1)] - '0';
}

// clang-format off
const OptionRow ROWS[] = {
    {.name = "computer", .value = "LIST",
     .help = "players the computer plays, as 2,3:hard,4:easy (levels easy,\n"
             "normal, hard; random presses random keys, to measure)",
     .take = takeList, .header = "computer", .given = givenList, .settled = settleList, .server = "",
     .inSettings = true},
    {.name = "level", .value = "LEVEL",
     .help = "of the computers LIST gives no level (default normal); C and L\n"
             "on the Options screen choose computers too",
     .take = [](const char* value) {
         std::string fault;
         listLevel = levelNamed("--level", value, LEVEL_HARD, fault);
         return fault;
     },
     .header = "level", .given = [] { return std::to_string(listLevel); },
     .settled = [](const std::string& text) { settledDefault = text[0] - '0'; }, .server = "", .inSettings = true},
};
// clang-format on

}  // namespace

const std::span<const OptionRow> COMPUTER_OPTIONS = ROWS;

int askedComputerLevel(int p) { return settledLevels[p]; }

int askedDefaultLevel() { return settledDefault; }

}  // namespace zandrovia
