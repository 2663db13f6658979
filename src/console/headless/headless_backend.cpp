// The headless backend: the whole program on the screen model with a virtual clock,
// driven by a script of keys, waits and prints. Music strings move the clock by exactly
// the time they would block; a busy poll moves it by HEADLESS_POLL_STEP.
//
// Script, one command a line; a line starting with # is a comment, and so is " #..."
// after the arguments of run, screen, colours, png and time:
//   key NAME        one key: a printable character, or Enter Esc Tab Backspace Space
//                   Up Down Left Right Home End PgUp PgDn Ins Del F1..F12
//   wait TEXT       run until TEXT (UTF-8) stands on the screen; fail after 600 s
//   run SECONDS     run the program that long
//   screen          the 25 rows as UTF-8, then "--"
//   colours         the 25 rows, a cell as foreground 0-f and background 0-7, then "--"
//   png FILE        the screen as the window would show it
//   time            the virtual seconds since start, three decimals
#include "console/core/core.h"
#include "console/headless/headless.h"
#include "console/media/picture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace zandrovia {

namespace {

constexpr double HEADLESS_POLL_STEP = 0.001;
constexpr double WAIT_LIMIT = 600;

enum class Kind { Key, Wait, Run, Screen, Colours, Png, Time };

struct Command {
    Kind kind;
    std::string text;   // the key text, the awaited text (UTF-8) or the file
    double seconds = 0;
    int line = 0;
};

std::vector<Command> script;
std::size_t nextCommand = 0;
bool commandStarted = false;
double commandStartedAt = 0;
bool programEnded = false;
bool scriptFailed = false;
double virtualTime = 0;
uint64_t checkedVersion = 0;    // the screen a wait last looked at
bool commandChecked = false;
bool lastFound = false;

std::string keyFromName(const std::string& name) {
    static const struct { const char* name; std::string text; } NAMES[] = {
        {"Enter", "\r"}, {"Esc", "\x1b"}, {"Tab", "\t"}, {"Backspace", "\b"}, {"Space", " "},
        {"Up", extendedKey(SCAN_UP)}, {"Down", extendedKey(SCAN_DOWN)}, {"Left", extendedKey(SCAN_LEFT)},
        {"Right", extendedKey(SCAN_RIGHT)}, {"Home", extendedKey(SCAN_HOME)}, {"End", extendedKey(SCAN_END)},
        {"PgUp", extendedKey(SCAN_PGUP)}, {"PgDn", extendedKey(SCAN_PGDN)}, {"Ins", extendedKey(SCAN_INS)},
        {"Del", extendedKey(SCAN_DEL)}, {"F11", extendedKey(SCAN_F11)}, {"F12", extendedKey(SCAN_F12)},
    };
    for (const auto& entry : NAMES)
        if (name == entry.name) return entry.text;
    if (name.size() >= 2 && name[0] == 'F' && name.find_first_not_of("0123456789", 1) == std::string::npos) {
        int n = std::stoi(name.substr(1));
        if (n >= 1 && n <= 10) return extendedKey(SCAN_F1 + n - 1);
    }
    std::string code = cp437(name);
    if (code.size() == 1 && (unsigned char)code[0] >= 32 && code != "?") return code;
    if (name == "?") return "?";
    return std::string();
}

std::string stripComment(const std::string& text) {
    std::size_t hash = text.find(" #");
    std::string out = hash == std::string::npos ? text : text.substr(0, hash);
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\r')) out.pop_back();
    return out;
}

[[noreturn]] void scriptError(int line, const std::string& message) {
    std::fprintf(stderr, "zandrovia: %s:%d: %s\n", options.script.c_str(), line, message.c_str());
    std::exit(2);
}

void loadScript() {
    std::ifstream in(options.script, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zandrovia: cannot read the script '%s'\n", options.script.c_str());
        std::exit(2);
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line = line.substr(first);
        std::size_t blank = line.find(' ');
        std::string word = line.substr(0, blank);
        std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        Command command{Kind::Key, "", 0, number};
        if (word == "key") {
            command.text = keyFromName(rest.size() == 1 ? rest : stripComment(rest));
            if (command.text.empty()) scriptError(number, "key needs a printable character or a key name, not '" + rest + "'");
        } else if (word == "wait") {
            command.kind = Kind::Wait;
            command.text = rest;
            if (rest.empty()) scriptError(number, "wait needs a text");
        } else if (word == "run") {
            command.kind = Kind::Run;
            std::string value = stripComment(rest);
            char* end = nullptr;
            command.seconds = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(command.seconds >= 0) || command.seconds > 1e7)
                scriptError(number, "run needs a number of seconds, not '" + rest + "'");
        } else if (word == "screen" || word == "colours" || word == "time") {
            command.kind = word == "screen" ? Kind::Screen : word == "colours" ? Kind::Colours : Kind::Time;
            if (!stripComment(rest).empty()) scriptError(number, word + " takes no argument");
        } else if (word == "png") {
            command.kind = Kind::Png;
            command.text = stripComment(rest);
            if (command.text.empty()) scriptError(number, "png needs a file name");
        } else {
            scriptError(number, "unknown command '" + word + "'");
        }
        script.push_back(command);
    }
}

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

void failWait(const Command& command, const char* why) {
    printScreen();
    std::fflush(stdout);
    std::fprintf(stderr, "zandrovia: %s:%d: wait: \"%s\" %s\n", options.script.c_str(), command.line,
                 command.text.c_str(), why);
    scriptFailed = true;
}

// Carries out commands until one has to let the program run on. At the end of the
// script a running program stops with status 0.
void runScript() {
    if (scriptFailed) return;
    while (nextCommand < script.size()) {
        Command& command = script[nextCommand];
        if (!commandStarted) {
            commandStarted = true;
            commandStartedAt = virtualTime;
        }
        switch (command.kind) {
            case Kind::Key:
                if (!programEnded) pushKey(command.text);
                break;
            case Kind::Screen: printScreen(); break;
            case Kind::Colours: printColours(); break;
            case Kind::Time: std::printf("%.3f\n", virtualTime); break;
            case Kind::Png: {
                std::string error;
                if (!saveScreenPicture(command.text, error)) {
                    std::fprintf(stderr, "zandrovia: %s:%d: png: %s\n", options.script.c_str(), command.line, error.c_str());
                    scriptFailed = true;
                    if (!programEnded) closeConsole(1);
                    return;
                }
                break;
            }
            case Kind::Wait: {
                // Busy screens poll thousands of times a second: look again only after a change.
                if (screen.version != checkedVersion || !commandChecked) {
                    checkedVersion = screen.version;
                    commandChecked = true;
                    lastFound = false;
                    for (int row = 1; row <= SCREEN_ROWS && !lastFound; ++row)
                        lastFound = screenRowText(row).find(command.text) != std::string::npos;
                }
                bool found = lastFound;
                if (!found) {
                    if (programEnded) { failWait(command, "is not on the final screen"); return; }
                    if (virtualTime - commandStartedAt > WAIT_LIMIT) {
                        failWait(command, "did not appear within 600 seconds");
                        closeConsole(1);
                    }
                    return;
                }
                break;
            }
            case Kind::Run:
                if (!programEnded && virtualTime - commandStartedAt < command.seconds) return;
                break;
        }
        ++nextCommand;
        commandStarted = false;
        commandChecked = false;
    }
    if (!programEnded) closeConsole(0);
}

bool headlessOpen() {
    loadScript();
    virtualTime = 0;
    return true;
}

double headlessNow() { return virtualTime; }

// Every wait is a chance for the script: the clock jumps to the moment, and the script
// runs on from there.
void headlessWait(double until) {
    if (until > virtualTime) virtualTime = until;
    runScript();
}

void headlessSound(const Note&) {}
double headlessTimeOfDay() { return options.clock + virtualTime; }

int headlessClose(int status) {
    if (!programEnded && !scriptFailed) {
        programEnded = true;  // the program ended by itself: the rest of the script sees the final screen
        runScript();
    }
    std::fflush(stdout);
    return scriptFailed ? 1 : status;
}

}  // namespace


double headlessTime() { return virtualTime; }

// Nothing is shown: the script reads the model itself.
const Backend headlessBackend = {
    "headless", headlessOpen, nullptr, headlessWait, headlessNow, headlessSound, headlessTimeOfDay,
    headlessClose, "--headless", HEADLESS_POLL_STEP,
};

}  // namespace zandrovia
