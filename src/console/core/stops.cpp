// SPDX-License-Identifier: GPL-2.0-or-later
// Every way out of the program: the end the game asks for, and error stops.
#include "console/core/core.h"
#include "console/core/messages.h"
#include "console/core/replay.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace zandrovia {

Options options;

namespace {

// Until a backend is opened (the stage tool never opens one) the console is the
// screen model alone: nothing to show, no time passing, nothing to restore.
double zero() { return 0; }
void noWait(double) {}
void silent(const Note&) {}
int keepStatus(int status) { return status; }
bool opened() { return true; }

const char* errorName(int number) {
    switch (number) {
        case ERROR_ILLEGAL_CALL: return "Illegal function call";
        case ERROR_PAST_END: return "Input past end of file";
        default: return "Error";
    }
}

bool closing = false;

// A host that runs the program inside its own process (the fuzzer) leaves a program
// end by throwing from its backend's close; the console can then be closed again.
struct ClosingGuard {
    ~ClosingGuard() {
        if (std::uncaught_exceptions() > 0) closing = false;
    }
};

}  // namespace

const Backend modelBackend = {.name = "model",
                              .open = opened,
                              .wait = noWait,
                              .now = zero,
                              .sound = silent,
                              .timeOfDay = zero,
                              .close = keepStatus};
const Backend* backend = &modelBackend;

// The WAV file is written on every way out, so that a run that stops on an error keeps its sound.
bool (*wavWriter)(const std::string& path, const std::vector<Note>& notes, std::string& error) = nullptr;

int writeWavIfAsked(int status) {
    if (options.wav.empty() || !wavWriter) return status;
    std::string error;
    if (!wavWriter(options.wav, recordedNotes, error)) {
        std::fprintf(stderr, "zandrovia: %s\n", error.c_str());
        if (status == 0) status = 1;
    }
    return status;
}

namespace {

// The final screen is presented as the model stands, flicker and all settled.
[[noreturn]] void leave(int status, bool endedByItself) {
    if (closing) std::_Exit(status);  // a stop while stopping: leave at once
    closing = true;
    ClosingGuard guard;
    status = replayClosing(status, endedByItself);
    presentFinalScreen();
    if (endedByItself && backend->keepFinalScreen && !screenIsBlank()) backend->keepFinalScreen();
    status = writeWavIfAsked(backend->close(status));
    printNotes();
    replayClosed();
    std::fflush(stdout);
    std::exit(status);
}

}  // namespace

bool endedByGame = false;

void closeConsole(int status) { leave(status, false); }

void endProgram(int status) {
    endedByGame = true;
    leave(status, true);
}

void errorStop(int number, const std::string& where) {
    if (closing) std::_Exit(EXIT_ERROR_STOP);
    closing = true;
    ClosingGuard guard;
    replayClosing(EXIT_ERROR_STOP, true);
    int status = backend->close(EXIT_ERROR_STOP);
    printNotes();
    std::fprintf(stderr, "zandrovia: error %d (%s) in %s\n", number, errorName(number), where.c_str());
    writeWavIfAsked(status);
    replayClosed();
    std::fflush(stdout);
    std::exit(status == 0 ? EXIT_ERROR_STOP : status);
}

}  // namespace zandrovia
