// The command line and the choice of backend.
#include "console/core/core.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zandrovia {

namespace {

// Turns the command line into the shared options, then picks and opens one backend. openConsole
// stores the options word by word and checks their combinations once all are read. Only then does
// chooseBackend run, followed by the screen and music resets and finally the backend's open. Bad
// usage and a failed open both end the process with status 2, while help ends it with 0.
const char* const USAGE =
    "Usage: zandrovia [options]\n"
    "A text-mode arena shooter for two to four players on one keyboard.\n"
    "Start it in the folder that holds KORVAX.MAP.\n"
    "\n"
    "  (no option)          play in this terminal\n"
    "  --window             play in an SDL2 window (Alt+Enter: full screen, PrintScreen: PNG)\n"
    "  --nine-dot           with --window: the 9-dot character cell (720 x 400)\n"
    "  --mute               no sound\n"
    "  --wav FILE           also write the speaker's output to FILE (mono, 16-bit, 44.1 kHz)\n"
    "  --headless           run without a display, on virtual time; needs --script\n"
    "  --script FILE        the headless script: key, wait, run, screen, colours, png, time\n"
    "  --seed N             seed of the random generator, replacing the clock seed\n"
    "  --clock SECONDS      headless: time of day at start, 0 <= SECONDS < 86400 (default 43200)\n"
    "  --help               this text\n";

[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "zandrovia: %s (see zandrovia --help)\n", message.c_str());
    std::exit(2);
}

double numberOption(const char* option, const char* text) {
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text, &end);
    // Each test catches a different input: end == text means no number at all, a leftover
    // character catches "12x", errno catches "1e999", and isfinite catches "inf" and "nan", which
    // strtod accepts without an error.
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value))
        usageError(std::string(option) + " needs a number, not '" + text + "'");
    return value;
}

// The backends, one row each. A new backend is a folder of console/ and a row here.
const Backend* const BACKENDS[] = {&terminalBackend, &windowBackend, &headlessBackend};

// The backend whose option was given, the terminal when none was.
const Backend* chooseBackend() {
    // A row with a null option is skipped here, so such a backend can only be reached through the
    // fallback below.
    for (const Backend* candidate : BACKENDS)
        if (candidate->option && ((options.headless && std::string(candidate->option) == "--headless") ||
                                  (options.window && std::string(candidate->option) == "--window")))
            return candidate;
    return &terminalBackend;
}

}  // namespace

void openConsole(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves i on to the value, so the loop does not read it again as an option. The next word
        // is taken whatever it looks like: "--wav --mute" writes to a file named "--mute" and
        // leaves the sound on.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) usageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--window") {
            options.window = true;
        } else if (arg == "--nine-dot") {
            options.nineDot = true;
        } else if (arg == "--mute") {
            options.mute = true;
        } else if (arg == "--script") {
            options.script = value();
        } else if (arg == "--wav") {
            options.wav = value();
        } else if (arg == "--seed") {
            options.seed = numberOption("--seed", value());
            // Zero is a valid seed, so a flag of its own tells a given seed from none.
            options.haveSeed = true;
        } else if (arg == "--clock") {
            options.clock = numberOption("--clock", value());
            if (options.clock < 0 || options.clock >= 86400) usageError("--clock must be 0 <= SECONDS < 86400");
        } else {
            usageError("unknown option '" + arg + "'");
        }
    }
    // These checks wait until the loop is done, so that the order of the options does not matter.
    if (options.headless && options.window) usageError("--headless and --window exclude each other");
    if (options.headless && options.script.empty()) usageError("--headless needs --script FILE");
    if (!options.headless && !options.script.empty()) usageError("--script needs --headless");
    backend = chooseBackend();
    // Both resets come before open, so the backend starts from a fresh screen model and music
    // state.
    resetScreenModel();
    resetMusic();
    if (!backend->open()) std::exit(2);
}

}  // namespace zandrovia
