// SPDX-License-Identifier: GPL-2.0-or-later
// The command lines of zandrovia and zandrovia-server, from tables of rows.
//
// Options are read by getopt_long from rows: the kit's own (OPTIONS), those each backend
// and the game bring, and the server's. A new option is one row (its name, the name of
// its value, its lines of --help and what it takes). Every option is taken by its whole
// name, as --seed 5 or --seed=5. Arguments that are not options are ignored with a note;
// a fault is one line on standard error and status 2. A setting of play goes through its
// line of a recording's header, which checks it, so that a recording and a command line
// take the same values. The server takes the rows that name a text for its own --help.
//
// zandrovia also reads its settings file (settingsFile below) for the rows marked
// inSettings: the command line wins over it, and --no-config leaves it unread.
#include "launch/command_line.h"

#include "console/core/core.h"
#include "console/core/messages.h"
#include "console/core/replay.h"
#include "net/common/net.h"  // online play; in the browser build only joining a room

#include <getopt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zandrovia {

namespace {

bool forServer = false;  // reading zandrovia-server's command line

}  // namespace

void usageError(const std::string& message) {
    printMessage(message + (forServer ? " (see zandrovia-server --help)" : " (see zandrovia --help)"));
    std::exit(2);
}

namespace {

Recording given;                    // the settings of play as the command line gives them
std::vector<std::string> givenNames;

// A row's fault ends the reading; a value that fits goes on.
void check(const std::string& fault) {
    if (!fault.empty()) usageError(fault);
}

[[noreturn]] void printUsage();

[[noreturn]] void printVersion() {
    std::printf("%s %s\n", forServer ? "zandrovia-server" : "zandrovia", PROGRAM_VERSION);
    std::exit(0);
}

constexpr const char* SAME = "";  // a row's text in the server's --help: the same as zandrovia's

// clang-format off
const OptionRow OPTIONS[] = {
    {.name = "version", .help = "print the name and version and exit (also -V)",
     .take = [](const char*) -> std::string { printVersion(); }, .server = SAME},
    {.name = "mute", .help = "no sound", .take = [](const char*) {
         options.mute = true;
         return std::string();
     }, .inSettings = true},
    {.name = "data", .value = "DIR", .help = "look for the game's data (KORVAX.MAP, the page) in DIR only",
     .take = [](const char* value) {
         if (*value == '\0') return std::string("--data needs a folder");
         dataOption = value;
         return std::string();
     }, .server = SAME, .inSettings = true},
    {.name = "no-config", .help = "do not read the settings file (~/.config/zandrovia/zandrovia.conf)",
     .take = [](const char*) { return std::string(); }},
    {.name = "shots", .value = "DIR", .help = "window: PrintScreen saves into DIR (default ~/Pictures/zandrovia)",
     .take = [](const char* value) { return takeFileName("shots", value, shotsOption); }},
    {.name = "pads", .value = "on|off", .help = "gamepads steer players 1..4 in the order connected (default on)",
     .take = [](const char* value) {
         std::string text = value;
         options.pads = text == "on";
         return text == "on" || text == "off" ? std::string() : "--pads needs on or off, not '" + echo(value) + "'";
     }},
    {.name = "wav", .value = "FILE", .help = "also write the speaker's output to FILE (mono, 16-bit, 44.1 kHz)",
     .take = [](const char* value) { return takeFileName("wav", value, options.wav); }},
    {.name = "seed", .value = "N", .help = "seed of the random generator, replacing the clock seed",
     .take = [](const char* value) {
         std::string fault = takeNumber("seed", value, given.seed);
         // Every whole number up to 2^53 is a double of its own; past that, or with a
         // fraction, two seeds that look different would be the same.
         if (fault.empty() && (given.seed != std::trunc(given.seed) || std::fabs(given.seed) > 9007199254740992.0))
             fault = std::string("--seed needs a whole number from -2^53 to 2^53, not '") + echo(value) + "'";
         given.haveSeed = fault.empty();
         return fault;
     },
     .header = "seed"},
    {.name = "keys", .value = "MODE",
     .help = "where key releases are known (window, kitty terminals, headless):\n"
             "together, every held key repeats (default); classic, only the last pressed",
     .take = [](const char* value) {
         return readSetting("keys", value, given) ? std::string()
                                                  : "--keys needs together or classic, not '" + echo(value) + "'";
     },
     .header = "keys", .inSettings = true},
    {.name = "repeat", .value = "DELAY_MS,RATE",
     .help = "held keys repeat DELAY_MS after the press (0..10000), then RATE\n"
             "times a second (0.5..100); default 500,10.9",
     .take = [](const char* value) {
         return readSetting("repeat", value, given)
                    ? std::string()
                    : "--repeat needs DELAY_MS,RATE with 0 <= DELAY_MS <= 10000 and 0.5 <= RATE <= 100, not '" +
                          echo(value) + "'";
     },
     .header = "repeat", .inSettings = true},
    {.name = "record", .value = "FILE", .help = "write the run to FILE as it happens, to be played back",
     .take = [](const char* value) { return takeFileName("record", value, options.record); },
     .server = "every room records into DIR/CODE.rec (DIR must exist)", .serverValue = "DIR"},
    {.name = "replay", .value = "FILE", .help = "play a recorded run back, at its own pace; Esc ends it",
     .take = [](const char* value) { return takeFileName("replay", value, options.replay); }},
    {.name = "to-end", .help = "with --headless --replay: print the final screen and fingerprint",
     .take = [](const char*) {
         options.toEnd = true;
         return std::string();
     }},
};
// clang-format on

// The server of rooms, zandrovia --serve and zandrovia-server.
template <const char* NAME> std::string netOption(const char* value) { return setNetOption(NAME, value); }
constexpr char SERVE[] = "serve", CERT[] = "cert", KEY[] = "key", WEB[] = "web", MAX_ROOMS[] = "max-rooms",
               MAX_CLIENTS[] = "max-clients", TIMEOUT[] = "timeout", LINGER[] = "linger", GAME[] = "game",
               MAX_PER_ADDRESS[] = "max-per-address", ROOMS_PER_MINUTE[] = "rooms-per-minute",
               ROOMS_PER_ADDRESS[] = "rooms-per-address", REFUSED_PER_MINUTE[] = "refused-per-minute",
               ALLOW_HOST[] = "allow-host", PUBLIC_URL[] = "public-url", TRUST_PROXY[] = "trust-proxy",
               METRICS[] = "metrics", LOG[] = "log", DRAIN[] = "drain", SERVER_ID[] = "server-id",
               SOURCE_URL[] = "source-url", LOBBY[] = "lobby", THREADS[] = "threads";
constexpr char HOLD_SEAT[] = "hold-seat";

// clang-format off
const OptionRow SERVER_OPTIONS[] = {
#ifndef __EMSCRIPTEN__
    {.name = "serve", .value = "[HOST:]PORT",
     .help = "serve rooms online on HOST (default 127.0.0.1; 0.0.0.0: every address)\n"
             "and PORT (0: any free one); see docs/online.md",
     .take = netOption<SERVE>, .server = SAME},
    {.name = "cert", .value = "FILE", .help = "with --serve: TLS (wss://) with this certificate chain (PEM)",
     .take = netOption<CERT>, .server = SAME},
    {.name = "key", .value = "FILE", .help = "with --cert: its private key (PEM)", .take = netOption<KEY>, .server = SAME},
    {.name = "web", .value = "DIR", .help = "with --serve: the web build to serve (default: build/web beside the binary)",
     .take = netOption<WEB>, .server = SAME},
    {.name = "max-rooms", .value = "N", .help = "with --serve: rooms at most (default 32)", .take = netOption<MAX_ROOMS>,
     .server = SAME},
    {.name = "max-clients", .value = "N", .help = "with --serve: connections at most (default 256)",
     .take = netOption<MAX_CLIENTS>, .server = SAME},
    {.name = "timeout", .value = "SECONDS", .help = "with --serve: a silent connection is closed after this (default 20)",
     .take = netOption<TIMEOUT>, .server = SAME},
    {.name = "linger", .value = "SECONDS", .help = "with --serve: an empty room ends after this (default 120)",
     .take = netOption<LINGER>, .server = SAME},
    {.name = "hold-seat", .value = "SECONDS",
     .help = "with --serve: a dropped player's seat waits this long for its\n"
             "token before another joiner may take it (default 60; 0: no wait)",
     .take = netOption<HOLD_SEAT>, .server = SAME},
    {.name = "max-per-address", .value = "N",
     .help = "with --serve: connections of one client address at most (default 16)",
     .take = netOption<MAX_PER_ADDRESS>, .server = SAME},
    {.name = "rooms-per-minute", .value = "N",
     .help = "with --serve: rooms one client address makes a minute (default 6)",
     .take = netOption<ROOMS_PER_MINUTE>, .server = SAME},
    {.name = "rooms-per-address", .value = "N",
     .help = "with --serve: rooms alive that one client address made (default 4)",
     .take = netOption<ROOMS_PER_ADDRESS>, .server = SAME},
    {.name = "refused-per-minute", .value = "N",
     .help = "with --serve: refused joins (wrong codes, full rooms) of one client\n"
             "address a minute, before it is refused at the door (default 20)",
     .take = netOption<REFUSED_PER_MINUTE>, .server = SAME},
    {.name = "allow-host", .value = "NAME[,NAME...]",
     .help = "with --serve: names the server answers to besides its own\n"
             "(a page's Host and Origin must name it)",
     .take = netOption<ALLOW_HOST>, .server = SAME},
    {.name = "source-url", .value = "URL",
     .help = "with --serve: where the served page says its source can be had\n"
             "(default: the project's address, as the page was built)",
     .take = netOption<SOURCE_URL>, .server = SAME},
    {.name = "public-url", .value = "URL",
     .help = "with --serve: the address players use (https://play.example.org/):\n"
             "printed, and a page from it may join; see docs/hosting.md",
     .take = netOption<PUBLIC_URL>, .server = SAME},
    {.name = "trust-proxy", .value = "ADDR[,ADDR...]",
     .help = "with --serve: proxies (addresses or CIDR blocks) whose Forwarded,\n"
             "X-Forwarded-For and X-Forwarded-Proto name the client",
     .take = netOption<TRUST_PROXY>, .server = SAME},
    {.name = "metrics", .value = "[HOST:]PORT",
     .help = "with --serve: Prometheus metrics on GET /metrics (default host 127.0.0.1)",
     .take = netOption<METRICS>, .server = SAME},
    {.name = "log", .value = "FORMAT", .help = "with --serve: text (default) or json, one object a line",
     .take = netOption<LOG>, .server = SAME},
    {.name = "drain", .value = "SECONDS",
     .help = "with --serve: on SIGTERM, running rooms play on this long (default 30)",
     .take = netOption<DRAIN>, .server = SAME},
    {.name = "server-id", .value = "ID",
     .help = "with --serve: every room code begins with ID (1 to 4 characters),\n"
             "so that a proxy in front of several servers finds a room's server",
     .take = netOption<SERVER_ID>, .server = SAME},
    {.name = "lobby",
     .help = "with --serve: GET /rooms and the page list the rooms their makers\n"
             "made public (/new?public)",
     .take = netOption<LOBBY>, .server = SAME},
    {.name = "threads", .value = "N",
     .help = "with --serve: threads for the connections' sockets (default: one a\n"
             "hardware thread but one, at most 8; 1: one thread does everything)",
     .take = netOption<THREADS>, .server = SAME},
    {.name = "game", .value = "PATH", .take = netOption<GAME>,
     .server = "the zandrovia that runs the rooms (default: the one beside zandrovia-server)"},
#endif
    {.name = "help", .help = "this text", .take = [](const char*) -> std::string { printUsage(); }, .server = SAME},
};
// clang-format on

// Every row of the program being read, in the order --help lists them.
std::vector<const OptionRow*> allRows;

constexpr std::size_t HELP_COLUMN = 23;  // where the text of every option starts in --help

// The rows of the program being read: zandrovia's have a help text, the server's a server one.
bool ours(const OptionRow& row) { return forServer ? row.server != nullptr : row.help != nullptr; }

void printUsage() {
    std::string out = forServer ? "Usage: zandrovia-server --serve [HOST:]PORT [options]\n"
                                  "Serves rooms of zandrovia online; see docs/online.md.\n"
                                  "The page is looked for as web/ where zandrovia looks for its data.\n"
                                  "\n"
                                : "Usage: zandrovia [options]\n"
                                  "A text-mode arena shooter for two to four players on one keyboard.\n"
                                  "KORVAX.MAP is looked for in the working folder, then in\n"
                                  "$XDG_DATA_HOME/zandrovia, each of $XDG_DATA_DIRS/zandrovia and the\n"
                                  "install's own (--data DIR: only there). Defaults for the options:\n"
                                  "~/.config/zandrovia/zandrovia.conf (see man zandrovia).\n"
                                  "\n";
    auto row = [&](const std::string& left, const char* help) {
        out += left;
        if (left.size() < HELP_COLUMN - 1) out += std::string(HELP_COLUMN - left.size(), ' ');
        else out += "\n" + std::string(HELP_COLUMN, ' ');  // a long name: its text on the next line
        for (const char* c = help; *c; ++c)
            out += *c == '\n' ? "\n" + std::string(HELP_COLUMN, ' ') : std::string(1, *c);
        out += "\n";
    };
    if (!forServer) row("  (no option)", "play in this terminal");
    for (const OptionRow* option : allRows) {
        const char* value = forServer && option->serverValue ? option->serverValue : option->value;
        const char* help = forServer && *option->server ? option->server : option->help;
        row(std::string("  --") + option->name + (value ? std::string(" ") + value : ""), help);
    }
    std::fputs(out.c_str(), stdout);
    std::exit(0);
}

// The option an element of argv names, without its "=value"; nullptr if it names none.
const OptionRow* namedOption(std::string_view element) {
    if (element.substr(0, 2) != "--") return nullptr;
    std::string_view name =
        element.substr(2, element.find('=') == std::string_view::npos ? element.npos : element.find('=') - 2);
    for (const OptionRow* option : allRows)
        if (name == option->name) return option;
    return nullptr;
}

// The settings file ---------------------------------------------------------------
// `NAME = VALUE` lines for the rows marked inSettings, `#` comments and blank lines.
// Lines are checked as they are read; their values are taken once the command line has
// been read, for the rows it did not give, so that it wins.
struct SettingLine {
    const OptionRow* row;
    std::string value;
    int number;
};

std::string settingsPath;
std::vector<SettingLine> settingLines;
std::vector<std::string> settingsNames;  // the rows the file gave and the command line did not

[[noreturn]] void settingsError(int line, const std::string& message) {
    printMessage(echo(settingsPath) + ":" + std::to_string(line) + ": " + message);
    std::exit(2);
}

std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

void readSettingsFile(std::span<const OptionRow* const> rows) {
    settingLines.clear();
    const std::string folder = configFolder();
    if (folder.empty()) return;
    settingsPath = folder + "/zandrovia.conf";
    std::ifstream in(settingsPath, std::ios::binary);
    if (!in) return;  // no file, no defaults: nothing to say
    constexpr std::size_t LONGEST = 4096;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (text.size() > LONGEST) settingsError(number, "a line over 4096 bytes");
        const std::string line = trimmed(text);
        if (line.empty() || line[0] == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) settingsError(number, "not NAME = VALUE: '" + echo(line) + "'");
        const std::string name = trimmed(line.substr(0, equals)), value = trimmed(line.substr(equals + 1));
        const OptionRow* row = nullptr;
        for (const OptionRow* candidate : rows)
            if (candidate->inSettings && name == candidate->name) row = candidate;
        if (!row) settingsError(number, std::string("'").append(echo(name)).append("' is not a setting of the file"));
        if (!row->value && value != "yes" && value != "no")
            settingsError(number, name + " needs yes or no, not '" + echo(value) + "'");
        for (const SettingLine& earlier : settingLines)
            if (earlier.row == row) settingsError(number, "a second '" + name + "' line");
        settingLines.push_back({row, value, number});
    }
    if (in.bad()) settingsError(0, "cannot be read");
}

void takeSettingLines() {
    for (const SettingLine& line : settingLines) {
        if (optionGiven(line.row->name) || (!line.row->value && line.value == "no")) continue;
        // A display the command line chooses replaces the file's window.
        if (!std::strcmp(line.row->name, "window") && optionGiven("headless")) continue;
        if (line.row->help) givenNames.push_back(line.row->name);  // a display it chooses is chosen
        settingsNames.push_back(line.row->name);
        if (std::string fault = line.row->take(line.value.c_str()); !fault.empty()) settingsError(line.number, fault);
    }
}

}  // namespace

void readCommandLine(int argc, char** argv, bool server, std::initializer_list<std::span<const OptionRow>> more) {
    forServer = server;
    given = Recording{};
    givenNames.clear();
    allRows.clear();
    auto add = [](std::span<const OptionRow> rows) {
        for (const OptionRow& row : rows)
            if (ours(row)) allRows.push_back(&row);
    };
    add(OPTIONS);
    for (std::span<const OptionRow> rows : more) add(rows);
    add(SERVER_OPTIONS);
    const std::vector<const OptionRow*>& rows = allRows;
    std::vector<struct option> table;
    for (const OptionRow* row : rows)
        table.push_back({row->name, row->value ? required_argument : no_argument, nullptr, 0});
    table.push_back({nullptr, 0, nullptr, 0});
    opterr = 0;     // the faults are told here, in one line
    optind = 0;     // from the start, also when called again (tests)
    for (;;) {
        int index = -1;
        int found = getopt_long(argc, argv, ":hV", table.data(), &index);
        if (found == -1) break;
        // The element just read: the option itself, or the one before its separate value.
        const char* element = argv[optind - 1];
        if (found != '?' && index >= 0 && rows[index]->value && optarg == argv[optind - 1] && optind >= 2)
            element = argv[optind - 2];
        if (found == 'h') {
            printUsage();
        } else if (found == 'V') {
            printVersion();
        } else if (found == ':') {
            usageError(echo(std::string(element).substr(0, std::string(element).find('='))) + " needs a value");
        } else if (found == '?') {
            const OptionRow* option = namedOption(element);
            if (option && !option->value) usageError(std::string("--") + option->name + " takes no value");
            usageError("unknown option '" +
                       echo(optopt && element[1] != '-' ? std::string("-") + char(optopt) : element) + "'");
        } else if (namedOption(element) != rows[index]) {
            usageError("unknown option '" + echo(element) + "'");  // a shortened name: only whole names count
        } else {
            givenNames.push_back(rows[index]->name);
            check(rows[index]->take(optarg));
        }
    }
    if (optind < argc) {
        constexpr int SHOWN = 8;  // arguments named in the note
        std::string ignored;
        for (int i = optind; i < argc && i < optind + SHOWN; ++i) ignored += " '" + echo(argv[i]) + "'";
        if (argc - optind > SHOWN) ignored += " ...";
        printMessage("ignoring arguments that are not options:" + ignored);
    }
    settingLines.clear();
    settingsNames.clear();
    if (!server && !optionGiven("no-config")) {
        std::vector<const OptionRow*> settable = allRows;  // and the rows of the file alone
        for (std::span<const OptionRow> rows : more)
            for (const OptionRow& row : rows)
                if (!row.help && row.inSettings) settable.push_back(&row);
        readSettingsFile(settable);
        takeSettingLines();
    }
    for (const OptionRow* row : rows)
        if (row->header && row->given && !readSetting(row->header, row->given(), given))
            usageError(std::string("--") + row->name + " gives a bad '" + row->header + "' value");
    useSettings(given);
}

bool optionFromSettings(const char* name) {
    return std::find(settingsNames.begin(), settingsNames.end(), name) != settingsNames.end();
}

bool optionGiven(const char* name) { return std::find(givenNames.begin(), givenNames.end(), name) != givenNames.end(); }

}  // namespace zandrovia
