// The command line, the choice of backend, and every way out of the program.
#include "console/core.h"
#include "console/synth.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zandrovia {

Options options;
const Backend* backend = &headlessBackend;

namespace {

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
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value))
        usageError(std::string(option) + " needs a number, not '" + text + "'");
    return value;
}

const char* errorName(int number) {
    switch (number) {
        case ERROR_ILLEGAL_CALL: return "Illegal function call";
        case ERROR_PAST_END: return "Input past end of file";
        default: return "Error";
    }
}

bool closing = false;

}  // namespace

void openConsole(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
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
            options.haveSeed = true;
        } else if (arg == "--clock") {
            options.clock = numberOption("--clock", value());
            if (options.clock < 0 || options.clock >= 86400) usageError("--clock must be 0 <= SECONDS < 86400");
        } else {
            usageError("unknown option '" + arg + "'");
        }
    }
    if (options.headless && options.window) usageError("--headless and --window exclude each other");
    if (options.headless && options.script.empty()) usageError("--headless needs --script FILE");
    if (!options.headless && !options.script.empty()) usageError("--script needs --headless");
    backend = options.headless ? &headlessBackend : options.window ? &windowBackend : &terminalBackend;
    resetScreenModel();
    resetMusic();
    if (!backend->open()) std::exit(2);
}

// The WAV file is written on every way out, so that a run that stops on an error keeps its sound.
int writeWavIfAsked(int status) {
    if (options.wav.empty()) return status;
    std::string error;
    if (!writeWav(options.wav, recordedNotes, error)) {
        std::fprintf(stderr, "zandrovia: %s\n", error.c_str());
        if (status == 0) status = 1;
    }
    return status;
}

void closeConsole(int status) {
    if (closing) std::_Exit(status);  // a stop while stopping: leave at once
    closing = true;
    backend->present();
    status = writeWavIfAsked(backend->close(status));
    std::fflush(stdout);
    std::exit(status);
}

void endProgram(int status) { closeConsole(status); }

void errorStop(int number, const std::string& where) {
    if (closing) std::_Exit(EXIT_ERROR_STOP);
    closing = true;
    int status = backend->close(EXIT_ERROR_STOP);
    std::fprintf(stderr, "zandrovia: error %d (%s) in %s\n", number, errorName(number), where.c_str());
    writeWavIfAsked(status);
    std::fflush(stdout);
    std::exit(status == 0 ? EXIT_ERROR_STOP : status);
}

}  // namespace zandrovia
