// The command lines of zandrovia and zandrovia-server, from one table.
//
// Options are read by getopt_long from the table OPTIONS: a new option is one row (its
// name, the name of its value, its lines of --help and what it sets). Every option is
// taken by its whole name, as --seed 5 or --seed=5. Arguments that are not options are
// ignored with a note; a fault is one line on standard error and status 2. The server
// takes the rows that name a text for its own --help.
#include "launch/command_line.h"

#include "console/core/core.h"
#include "console/core/key_repeat.h"
#include "console/core/messages.h"
#include "net/common/net.h"  // online play; in the browser build only joining a room

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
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

double numberOption(const char* option, const char* text) {
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value))
        usageError(std::string(option) + " needs a number, not '" + echo(text) + "'");
    return value;
}

std::string fileOption(const char* option, const char* text) {
    if (*text == '\0') usageError(std::string(option) + " needs a file name");
    return text;
}

// "500,10.9": the delay in milliseconds and the repeats a second.
void repeatOption(const char* text) {
    char* end = nullptr;
    errno = 0;
    double delay = std::strtod(text, &end);
    double rate = -1;
    if (end != text && *end == ',') {
        const char* second = end + 1;
        rate = std::strtod(second, &end);
        if (end == second) rate = -1;
    }
    if (errno != 0 || *end != '\0' || !(delay >= 0 && delay <= 10000) || !(rate >= 0.5 && rate <= 100))
        usageError("--repeat needs DELAY_MS,RATE with 0 <= DELAY_MS <= 10000 and 0.5 <= RATE <= 100, not '" +
                   echo(text) + "'");
    keyRepeat.delay = delay / 1000;
    keyRepeat.rate = rate;
}

// The levels of --computer and --level by name, [level]; random keys only in a list.
const char* const LEVEL_NAMES[] = {"", "easy", "normal", "hard", "random"};
constexpr int HARD = 3, RANDOM_KEYS = 4;
constexpr int LIST_DEFAULT = -1;  // a player of the list without a level of its own

int levelNamed(const char* option, const std::string& text, int last) {
    for (int level = 1; level <= last; ++level)
        if (text == LEVEL_NAMES[level]) return level;
    usageError(std::string(option) + " needs a level of easy, normal or hard, not '" + echo(text) + "'");
}

// "2,3:hard,4:easy": players 1..4, each at most once, each with a level or none.
void computerListOption(const std::string& list) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, end - start);
        const std::size_t colon = item.find(':');
        const std::string number = item.substr(0, colon);
        if (number.size() != 1 || number[0] < '1' || number[0] > '4')
            usageError("--computer needs player numbers 1 to 4, as in 2,3:hard, not '" + echo(list) + "'");
        int& level = options.computer[number[0] - '0'];
        if (level != 0) usageError("--computer names player " + number + " twice");
        level = colon == std::string::npos ? LIST_DEFAULT : levelNamed("--computer", item.substr(colon + 1), RANDOM_KEYS);
        if (end == list.size()) return;
        start = end + 1;
    }
}

[[noreturn]] void printUsage();

void netOption(const char* name, const char* value) {
    std::string error = setNetOption(name, value);
    if (!error.empty()) usageError(error);
}

struct OptionRow {
    const char* name;                   // without the leading --
    const char* value;                  // the value's name in --help; nullptr: the option takes none
    const char* help;                   // its text in --help; a line break goes on under the text
    void (*take)(const char* value);    // value is nullptr where the option takes none
    // In zandrovia-server: its text in --help (SAME: help's), nullptr where the server
    // takes no such option; and the value's name there when it is another.
    const char* server = nullptr;
    const char* serverValue = nullptr;
};

constexpr const char* SAME = "";

const OptionRow OPTIONS[] = {
    {"window", nullptr, "play in an SDL2 window (Alt+Enter: full screen, PrintScreen: PNG)",
     [](const char*) { options.window = true; }},
    {"nine-dot", nullptr, "with --window: the 9-dot character cell (720 x 400)",
     [](const char*) { options.nineDot = true; }},
    {"mute", nullptr, "no sound", [](const char*) { options.mute = true; }},
    {"wav", "FILE", "also write the speaker's output to FILE (mono, 16-bit, 44.1 kHz)",
     [](const char* value) { options.wav = fileOption("--wav", value); }},
    {"headless", nullptr, "run without a display, on virtual time; needs --script or --replay",
     [](const char*) { options.headless = true; }},
    {"script", "FILE", "the headless script: key, down, up, wait, run, screen, colours, png, time",
     [](const char* value) { options.script = fileOption("--script", value); }},
    {"seed", "N", "seed of the random generator, replacing the clock seed",
     [](const char* value) {
         options.seed = numberOption("--seed", value);
         options.haveSeed = true;
     }},
    {"clock", "SECONDS", "headless: time of day at start, 0 <= SECONDS < 86400 (default 43200)",
     [](const char* value) {
         options.clock = numberOption("--clock", value);
         if (options.clock < 0 || options.clock >= 86400) usageError("--clock must be 0 <= SECONDS < 86400");
     }},
    {"keys", "MODE", "where key releases are known (window, kitty terminals, headless):\n"
                     "together, every held key repeats (default); classic, only the last pressed",
     [](const char* value) {
         if (std::strcmp(value, "together") != 0 && std::strcmp(value, "classic") != 0)
             usageError("--keys needs together or classic, not '" + echo(value) + "'");
         keyRepeat.classic = std::strcmp(value, "classic") == 0;
     }},
    {"repeat", "DELAY_MS,RATE", "held keys repeat DELAY_MS after the press (0..10000), then RATE\n"
                                "times a second (0.5..100); default 500,10.9",
     [](const char* value) { repeatOption(value); }},
    {"computer", "LIST", "players the computer plays, as 2,3:hard,4:easy (levels easy,\n"
                         "normal, hard; random presses random keys, to measure)",
     [](const char* value) { computerListOption(value); },
     SAME},
    {"level", "LEVEL", "of the computers LIST gives no level (default normal); C and L\n"
                       "on the Options screen choose computers too",
     [](const char* value) { options.level = levelNamed("--level", value, HARD); },
     SAME},
    {"record", "FILE", "write the run to FILE as it happens, to be played back",
     [](const char* value) { options.record = fileOption("--record", value); },
     "every room records into DIR/CODE.rec (DIR must exist)", "DIR"},
    {"replay", "FILE", "play a recorded run back, at its own pace; Esc ends it",
     [](const char* value) { options.replay = fileOption("--replay", value); }},
    {"to-end", nullptr, "with --headless --replay: print the final screen and fingerprint",
     [](const char*) { options.toEnd = true; }},
#ifndef __EMSCRIPTEN__
    {"serve", "[HOST:]PORT", "serve rooms online on HOST (default 127.0.0.1; 0.0.0.0: every address)\n"
                             "and PORT (0: any free one); see docs/online.md",
     [](const char* value) { netOption("serve", value); },
     SAME},
    {"cert", "FILE", "with --serve: TLS (wss://) with this certificate chain (PEM)",
     [](const char* value) { netOption("cert", value); },
     SAME},
    {"key", "FILE", "with --cert: its private key (PEM)", [](const char* value) { netOption("key", value); },
     SAME},
    {"web", "DIR", "with --serve: the web build to serve (default: build/web beside the binary)",
     [](const char* value) { netOption("web", value); },
     SAME},
    {"max-rooms", "N", "with --serve: rooms at most (default 32)", [](const char* value) { netOption("max-rooms", value); },
     SAME},
    {"max-clients", "N", "with --serve: connections at most (default 256)",
     [](const char* value) { netOption("max-clients", value); },
     SAME},
    {"timeout", "SECONDS", "with --serve: a silent connection is closed after this (default 20)",
     [](const char* value) { netOption("timeout", value); },
     SAME},
    {"linger", "SECONDS", "with --serve: an empty room ends after this (default 120)",
     [](const char* value) { netOption("linger", value); },
     SAME},
    {"max-per-address", "N", "with --serve: connections of one client address at most (default 16)",
     [](const char* value) { netOption("max-per-address", value); },
     SAME},
    {"rooms-per-minute", "N", "with --serve: rooms one client address makes a minute (default 6)",
     [](const char* value) { netOption("rooms-per-minute", value); },
     SAME},
    {"rooms-per-address", "N", "with --serve: rooms alive that one client address made (default 4)",
     [](const char* value) { netOption("rooms-per-address", value); },
     SAME},
    {"refused-per-minute", "N", "with --serve: refused joins (wrong codes, full rooms) of one client\n"
                                "address a minute, before it is refused at the door (default 20)",
     [](const char* value) { netOption("refused-per-minute", value); },
     SAME},
    {"allow-host", "NAME[,NAME...]", "with --serve: names the server answers to besides its own\n"
                                     "(a page's Host and Origin must name it)",
     [](const char* value) { netOption("allow-host", value); },
     SAME},
    {"game", "PATH", nullptr, [](const char* value) { netOption("game", value); },
     "the zandrovia that runs the rooms (default: the one beside zandrovia-server)"},
#endif
    {"join", "URL", "play the room ws://HOST:PORT/CODE here (/new: a new room); with\n"
                    "--window in a window, with --headless --script FILE from a script",
     [](const char* value) { netOption("join", value); }},
    {"watch", nullptr, "with --join: watch, whatever seats are free", [](const char*) { netOption("watch", nullptr); }},
#ifndef __EMSCRIPTEN__
    {"insecure", nullptr, "with --join wss://: accept any certificate", [](const char*) { netOption("insecure", nullptr); }},
    {"room", "FD", "(the server's own) run one room on the socket FD", [](const char* value) { netOption("room", value); }},
#endif
    {"help", nullptr, "this text", [](const char*) { printUsage(); },
     SAME},
};

constexpr std::size_t HELP_COLUMN = 23;  // where the text of every option starts in --help

// The rows of the program being read: zandrovia's have a help text, the server's a server one.
bool ours(const OptionRow& row) { return forServer ? row.server != nullptr : row.help != nullptr; }

void printUsage() {
    std::string out = forServer ? "Usage: zandrovia-server --serve [HOST:]PORT [options]\n"
                                  "Serves rooms of zandrovia online; see docs/online.md.\n"
                                  "Start it in the folder that holds KORVAX.MAP.\n"
                                  "\n"
                                : "Usage: zandrovia [options]\n"
                                  "A text-mode arena shooter for two to four players on one keyboard.\n"
                                  "Start it in the folder that holds KORVAX.MAP.\n"
                                  "\n";
    auto row = [&](const std::string& left, const char* help) {
        out += left;
        if (left.size() < HELP_COLUMN - 1) out += std::string(HELP_COLUMN - left.size(), ' ');
        else out += "\n" + std::string(HELP_COLUMN, ' ');  // a long name: its text on the next line
        for (const char* c = help; *c; ++c) out += *c == '\n' ? "\n" + std::string(HELP_COLUMN, ' ') : std::string(1, *c);
        out += "\n";
    };
    if (!forServer) row("  (no option)", "play in this terminal");
    for (const OptionRow& option : OPTIONS) {
        if (!ours(option)) continue;
        const char* value = forServer && option.serverValue ? option.serverValue : option.value;
        const char* help = forServer && *option.server ? option.server : option.help;
        row(std::string("  --") + option.name + (value ? std::string(" ") + value : ""), help);
    }
    std::fputs(out.c_str(), stdout);
    std::exit(0);
}

// The option an element of argv names, without its "=value"; nullptr if it names none.
const OptionRow* namedOption(std::string_view element) {
    if (element.substr(0, 2) != "--") return nullptr;
    std::string_view name = element.substr(2, element.find('=') == std::string_view::npos ? element.npos : element.find('=') - 2);
    for (const OptionRow& option : OPTIONS)
        if (ours(option) && name == option.name) return &option;
    return nullptr;
}

}  // namespace

void readCommandLine(int argc, char** argv, bool server) {
    forServer = server;
    std::vector<const OptionRow*> rows;
    std::vector<struct option> table;
    for (const OptionRow& row : OPTIONS)
        if (ours(row)) {
            rows.push_back(&row);
            table.push_back({row.name, row.value ? required_argument : no_argument, nullptr, 0});
        }
    table.push_back({nullptr, 0, nullptr, 0});
    opterr = 0;     // the faults are told here, in one line
    optind = 0;     // from the start, also when called again (tests)
    for (;;) {
        int index = -1;
        int found = getopt_long(argc, argv, ":h", table.data(), &index);
        if (found == -1) break;
        // The element just read: the option itself, or the one before its separate value.
        const char* element = argv[optind - 1];
        if (found != '?' && index >= 0 && rows[index]->value && optarg == argv[optind - 1] && optind >= 2)
            element = argv[optind - 2];
        if (found == 'h') {
            printUsage();
        } else if (found == ':') {
            usageError(echo(std::string(element).substr(0, std::string(element).find('='))) + " needs a value");
        } else if (found == '?') {
            const OptionRow* option = namedOption(element);
            if (option && !option->value) usageError(std::string("--") + option->name + " takes no value");
            usageError("unknown option '" + echo(optopt && element[1] != '-' ? std::string("-") + char(optopt) : element) + "'");
        } else if (namedOption(element) != rows[index]) {
            usageError("unknown option '" + echo(element) + "'");  // a shortened name: only whole names count
        } else {
            rows[index]->take(optarg);
        }
    }
    if (optind < argc) {
        constexpr int SHOWN = 8;  // arguments named in the note
        std::string ignored;
        for (int i = optind; i < argc && i < optind + SHOWN; ++i) ignored += " '" + echo(argv[i]) + "'";
        if (argc - optind > SHOWN) ignored += " ...";
        printMessage("ignoring arguments that are not options:" + ignored);
    }
    for (int& level : options.computer)
        if (level == LIST_DEFAULT) level = options.level;
}

}  // namespace zandrovia
