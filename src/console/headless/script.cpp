// SPDX-License-Identifier: GPL-2.0-or-later
// The headless runner: the whole program on the virtual clock, driven by a script of
// keys, waits and prints that it carries out at the program's chances.
//
// Script, one command a line; a line starting with # is a comment, and so is " #..."
// after the arguments of run, screen, colours, png and time:
//   key NAME        one key: a printable character, or Enter Esc Tab Backspace Space
//                   Up Down Left Right Home End PgUp PgDn Ins Del F1..F12
//   down NAME       hold the key: it goes in at once and repeats as the window's keys
//                   do (--keys, --repeat) until
//   up NAME         it is let go
//   wait TEXT       run until TEXT (UTF-8) stands on the screen; fail after 600 s
//   run SECONDS     run the program that long
//   screen          the 25 rows as UTF-8, then "--"
//   colours         the 25 rows, a cell as foreground 0-f and background 0-7, then "--"
//   png FILE        the screen as the window would show it
//   time            the virtual seconds since start, three decimals
//
// The runner types as a person at the keyboard would: a key goes in only where the
// program could react to it, so never while a flush throws keys away (the one that
// follows the drawing a wait saw), and never into a full keyboard buffer.
//
// A script that cannot be read or holds a line that is not a command stops the program
// before it starts: one line on standard error, status 2.
#include "console/core/core.h"
#include "console/core/key_repeat.h"
#include "console/core/messages.h"
#include "console/core/replay.h"
#include "console/headless/script.h"
#include "console/headless/virtual_clock.h"
#include "console/media/picture.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <set>

namespace zandrovia {

namespace {

constexpr double WAIT_LIMIT = 600;          // virtual seconds a wait, or a key at a full buffer, may take
constexpr double RUN_LIMIT = 1e7;           // seconds a run may ask for
constexpr std::size_t LINE_LIMIT = 4096;    // bytes of a script line
constexpr std::size_t SCRIPT_LIMIT = 4 << 20;   // bytes of a whole script: an endless stream is refused

using Kind = ScriptKind;
using Command = ScriptCommand;

std::vector<Command> script;
std::size_t nextCommand = 0;
bool commandStarted = false;
double commandStartedAt = 0;
bool programEnded = false;
bool scriptFailed = false;
uint64_t checkedVersion = 0;    // the screen a wait last looked at
bool commandChecked = false;
bool lastFound = false;

// Reading -----------------------------------------------------------------------

std::string scriptName() { return echo(options.script); }

// What a script being read is: its name for messages, the commands so far, the keys a
// down holds at the line, and the commands its runner does not carry out.
struct Reading {
    std::string name;
    std::vector<Command> commands;
    std::set<std::string> held;
    std::vector<Kind> refused;
    const char* refusedWhy = "";
};

[[noreturn]] void scriptError(const Reading& reading, int line, const std::string& message) {
    printMessage(reading.name + ":" + std::to_string(line) + ": " + message);
    std::exit(2);
}

[[noreturn]] void unreadable(const Reading& reading, const std::string& why) {
    printMessage("cannot read the script '" + reading.name + "': " + why);
    std::exit(2);
}

std::string keyFromName(const std::string& name) {
    std::string named = namedKeyText(name);
    if (!named.empty()) return named;
    // F01..F10 as well: two digits at most, so that no number can overflow.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' &&
        name.find_first_not_of("0123456789", 1) == std::string::npos) {
        int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 10) return extendedKey(SCAN_F1 + n - 1);
    }
    std::string code = cp437(name);
    if (code.size() == 1 && (unsigned char)code[0] >= 32 && code != "?") return code;
    if (name == "?") return "?";
    return std::string();
}

std::string stripComment(const std::string& text) {
    if (!text.empty() && text[0] == '#') return std::string();  // no argument, only a comment
    std::size_t hash = text.find(" #");
    std::string out = hash == std::string::npos ? text : text.substr(0, hash);
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\r')) out.pop_back();
    return out;
}

// clang-format off
const struct { const char* word; Kind kind; } COMMAND_WORDS[] = {
    {"key", Kind::Key}, {"down", Kind::Down}, {"up", Kind::Up}, {"wait", Kind::Wait}, {"run", Kind::Run},
    {"screen", Kind::Screen}, {"colours", Kind::Colours}, {"png", Kind::Png}, {"time", Kind::Time},
};
// clang-format on

void parseLine(Reading& reading, std::string line, int number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') return;
    line = line.substr(first);
    std::size_t blank = line.find(' ');
    std::string word = line.substr(0, blank);
    std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    const auto* known = std::find_if(std::begin(COMMAND_WORDS), std::end(COMMAND_WORDS),
                                     [&](const auto& entry) { return word == entry.word; });
    if (known == std::end(COMMAND_WORDS)) scriptError(reading, number, "unknown command '" + echo(word) + "'");
    if (std::find(reading.refused.begin(), reading.refused.end(), known->kind) != reading.refused.end())
        scriptError(reading, number, word + " " + reading.refusedWhy);
    Command command{known->kind, "", 0, number};
    switch (command.kind) {
        case Kind::Key:
        case Kind::Down:
        case Kind::Up: {
            std::string name = rest.size() == 1 ? rest : stripComment(rest);
            command.text = keyFromName(name);
            if (command.text.empty())
                scriptError(reading, number,
                            word + " needs a printable character or a key name, not '" + echo(rest) + "'");
            if (command.kind == Kind::Down && !reading.held.insert(command.text).second)
                scriptError(reading, number, "down " + echo(name) + ": the key is held already");
            if (command.kind == Kind::Up && reading.held.erase(command.text) == 0)
                scriptError(reading, number, "up " + echo(name) + ": the key is not held");
            break;
        }
        case Kind::Wait:
            command.text = rest;
            if (rest.empty()) scriptError(reading, number, "wait needs a text");
            break;
        case Kind::Run: {
            std::string value = stripComment(rest);
            char* end = nullptr;
            command.seconds = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(command.seconds >= 0) || command.seconds > RUN_LIMIT)
                scriptError(reading, number,
                            "run needs a number of seconds from 0 to 10000000, not '" + echo(rest) + "'");
            break;
        }
        case Kind::Screen:
        case Kind::Colours:
        case Kind::Time:
            if (!stripComment(rest).empty()) scriptError(reading, number, word + " takes no argument");
            break;
        case Kind::Png:
            command.text = stripComment(rest);
            if (command.text.empty()) scriptError(reading, number, "png needs a file name");
            break;
    }
    reading.commands.push_back(command);
}

}  // namespace

std::vector<ScriptCommand> readScript(const std::string& path, const std::vector<ScriptKind>& refused,
                                      const char* refusedWhy) {
    Reading reading{echo(path), {}, {}, refused, refusedWhy};
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) unreadable(reading, std::strerror(errno));
    struct stat info;
    if (fstat(fileno(in), &info) == 0 && S_ISDIR(info.st_mode)) unreadable(reading, "it is a folder");
    std::string line;
    int number = 0;
    std::size_t read = 0;
    for (int c; (c = std::getc(in)) != EOF;) {
        if (++read > SCRIPT_LIMIT)
            unreadable(reading, "it is longer than " + std::to_string(SCRIPT_LIMIT >> 20) + " MiB");
        if (c == '\n') {
            parseLine(reading, line, ++number);
            line.clear();
        } else if (line.size() == LINE_LIMIT) {
            scriptError(reading, number + 1, "the line is longer than " + std::to_string(LINE_LIMIT) + " bytes");
        } else {
            line += char(c);
        }
    }
    if (std::ferror(in)) unreadable(reading, std::strerror(errno));
    std::fclose(in);
    if (!line.empty()) parseLine(reading, line, ++number);
    return std::move(reading.commands);
}

namespace {

// Running -----------------------------------------------------------------------

void printScreen() {
    std::string out;
    for (int row = 1; row <= SCREEN_ROWS; ++row) out += screenRowText(row) + "\n";
    out += "--\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void printColours() {
    std::string out;
    for (int row = 1; row <= SCREEN_ROWS; ++row) out += screenRowColours(row) + "\n";
    out += "--\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void fail(const Command& command, const std::string& message) {
    printScreen();
    std::fflush(stdout);
    printMessage(scriptName() + ":" + std::to_string(command.line) + ": " + message);
    scriptFailed = true;
}

void failWait(const Command& command, const char* why) { fail(command, "wait: \"" + echo(command.text) + "\" " + why); }

bool screenShowsText(const std::string& text) {
    // Busy screens poll thousands of times a second: look again only after a change.
    if (screen.version != checkedVersion || !commandChecked) {
        checkedVersion = screen.version;
        commandChecked = true;
        lastFound = false;
        for (int row = 1; row <= SCREEN_ROWS && !lastFound; ++row)
            lastFound = screenRowText(row).find(text) != std::string::npos;
    }
    return lastFound;
}

// Carries out commands until one has to let the program run on. At the end of the
// script a running program stops with status 0.
void runScript() {
    if (scriptFailed) return;
    while (nextCommand < script.size()) {
        Command& command = script[nextCommand];
        if (!commandStarted) {
            commandStarted = true;
            commandStartedAt = virtualClock.now;
        }
        double waited = virtualClock.now - commandStartedAt;
        switch (command.kind) {
            case Kind::Key:
            case Kind::Down:
                if (programEnded) break;
                if (discardingKeys()) return;  // a flush would throw it away: a person reacts after it
                repeatKeys(virtualClock.now);  // repeats due before this key go in first
                if (keyBufferFull()) {  // a typist waits until the program takes a key
                    if (waited > WAIT_LIMIT) {
                        fail(command, "key: the keyboard buffer stayed full for 600 seconds");
                        closeConsole(1);
                    }
                    return;
                }
                if (command.kind == Kind::Key) pushKey(command.text);
                else pressKey(command.text, virtualClock.now);
                break;
            case Kind::Up:
                if (!programEnded) releaseKey(command.text, virtualClock.now);
                break;
            case Kind::Screen: printScreen(); break;
            case Kind::Colours: printColours(); break;
            case Kind::Time: std::printf("%.3f\n", virtualClock.now); break;
            case Kind::Png: {
                std::string error;
                if (!saveScreenPicture(command.text, error)) {
                    printMessage(scriptName() + ":" + std::to_string(command.line) +
                                 ": png: " + echo(error, 4 * ECHO_LIMIT));
                    scriptFailed = true;
                    if (!programEnded) closeConsole(1);
                    return;
                }
                break;
            }
            case Kind::Wait:
                if (!screenShowsText(command.text)) {
                    if (programEnded) {
                        failWait(command, "is not on the final screen");
                        return;
                    }
                    if (waited > WAIT_LIMIT) {
                        failWait(command, "did not appear within 600 seconds");
                        closeConsole(1);
                    }
                    return;
                }
                break;
            case Kind::Run:
                if (!programEnded && waited < command.seconds) return;
                break;
        }
        ++nextCommand;
        commandStarted = false;
        commandChecked = false;
    }
    if (!programEnded && !replayHoldsRun()) closeConsole(0);
}

bool headlessOpen() {
    if (!options.script.empty()) script = readScript(options.script);
    startVirtualClock(options.clock);
    virtualClock.chance = [](Chance) { runScript(); };
    return true;
}

int headlessClose(int status) {
    if (!programEnded && !scriptFailed) {
        programEnded = true;  // the program ended by itself: the rest of the script sees the final screen
        runScript();
    }
    std::fflush(stdout);
    return scriptFailed ? 1 : status;
}

// clang-format off
const OptionRow HEADLESS_OPTIONS[] = {
    {.name = "headless", .help = "run without a display, on virtual time; needs --script or --replay",
     .take = [](const char*) {
         options.headless = true;
         return std::string();
     }},
    {.name = "script", .value = "FILE",
     .help = "the headless script: key, down, up, wait, run, screen, colours, png, time",
     .take = [](const char* value) { return takeFileName("script", value, options.script); }},
    {.name = "clock", .value = "SECONDS", .help = "headless: time of day at start, 0 <= SECONDS < 86400 (default 43200)",
     .take = [](const char* value) {
         std::string fault = takeNumber("clock", value, options.clock);
         return !fault.empty() || (options.clock >= 0 && options.clock < 86400) ? fault
                                                                               : "--clock must be 0 <= SECONDS < 86400";
     }},
};
// clang-format on

}  // namespace

// The virtual clock's row, chosen by --headless, with its options.
const Backend headlessBackend = [] {
    Backend row = virtualClockBackendAs("headless", "headless", headlessOpen, headlessClose);
    row.options = HEADLESS_OPTIONS;
    return row;
}();

}  // namespace zandrovia
