// zandrovia's command line: the options (command_line.cpp), then what they ask for: a
// server, a client of a room, a room, or the game on the backend they choose.
#include "launch/command_line.h"

#include "console/core/core.h"
#include "console/core/messages.h"
#include "console/core/replay.h"
#include "console/media/synth.h"
#include "net/common/net.h"
#ifndef __EMSCRIPTEN__
#include "console/room/room.h"
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zandrovia {

namespace {

// The WAV file is written when the program ends; a path that cannot take it is told now.
void checkWavFile() {
    if (options.wav.empty()) return;
    std::FILE* file = std::fopen(options.wav.c_str(), "wb");
    if (!file) {
        printMessage("cannot write " + echo(options.wav) + ": " + std::strerror(errno));
        std::exit(2);
    }
    std::fclose(file);
}

// The backends, one row each. A new backend is a folder of console/ and a row here.
#ifdef __EMSCRIPTEN__
const Backend* const BACKENDS[] = {&webBackend};  // in a browser the page is the display
#else
const Backend* const BACKENDS[] = {&terminalBackend, &windowBackend, &headlessBackend};
#endif

// The backend whose option was given, the first without an option when none was.
const Backend* chooseBackend() {
    const char* wanted = options.headless ? "--headless" : options.window ? "--window" : nullptr;
    for (const Backend* candidate : BACKENDS)
        if (wanted ? candidate->option && std::string(candidate->option) == wanted : !candidate->option)
            return candidate;
    usageError(std::string(wanted ? wanted : "a display") + " is not available in this build");
}

}  // namespace

void openConsole(int argc, char** argv) {
    readCommandLine(argc, argv, false);
    if (options.headless && options.window) usageError("--headless and --window exclude each other");
    if (options.headless && options.script.empty() && options.replay.empty())
        usageError("--headless needs --script FILE or --replay FILE");
    if (!options.headless && !options.script.empty()) usageError("--script needs --headless");
    if (std::string error = checkNetOptions(); !error.empty()) usageError(error);
    checkWavFile();
    wavWriter = writeWav;
#ifndef __EMSCRIPTEN__  // a page serves nothing: it only joins
    if (!netOptions.serve.empty()) runServer();
#endif
    if (!netOptions.join.empty()) runClient();
#ifndef __EMSCRIPTEN__
    roomSocket = netOptions.roomFd;
    backend = roomSocket >= 0 ? &roomBackend : chooseBackend();
#else
    backend = chooseBackend();
#endif
    resetScreenModel();
    resetMusic();
    openReplays();
    if (!backend->open()) std::exit(2);
    startReplays();
}

#ifdef __EMSCRIPTEN__
// The page runs no room: every key is the one keyboard's.
void setSeatKeys(std::string (*)(int seat, const std::string& key)) {}
void setSeatComputers(bool (*)(int seat)) {}
#endif

int computerOption(int p) { return options.computer[p]; }

int levelOption() { return options.level; }

}  // namespace zandrovia
