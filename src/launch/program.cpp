// SPDX-License-Identifier: GPL-2.0-or-later
// zandrovia's command line: the options (command_line.cpp), then what they ask for: a
// server, or the row of the table of backends they choose.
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

// The backends, one row each, every one chosen by its own option; the first row whose
// option was given wins, the first without an option when none was. A row that runs a
// program of its own (the mirror) shows on the row chosen among the others. A new
// backend is a folder of console/ and a row here.
#ifdef __EMSCRIPTEN__
const Backend* const BACKENDS[] = {&mirrorBackend, &webBackend};  // in a browser the page is the display
#else
const Backend* const BACKENDS[] = {&mirrorBackend, &roomBackend, &headlessBackend, &windowBackend, &terminalBackend};
#endif

const Backend* chooseBackend(bool display) {
    for (const Backend* row : BACKENDS)
        if (row->chosenBy && optionGiven(row->chosenBy) && !(display && row->run)) return row;
    for (const Backend* row : BACKENDS)
        if (!row->chosenBy) return row;
    usageError("a display is not available in this build");
}

// The combinations the rows cannot tell alone, in the order they are told.
void checkCombinations() {
    if (options.headless && options.window) usageError("--headless and --window exclude each other");
    if (options.headless && options.script.empty() && options.replay.empty())
        usageError("--headless needs --script FILE or --replay FILE");
    if (!options.headless && !options.script.empty()) usageError("--script needs --headless");
#ifndef __EMSCRIPTEN__
    netOptions.roomFd = roomSocket;  // the online checks know it there
#endif
    if (std::string error = checkNetOptions(); !error.empty()) usageError(error);
}

// The game's settings of play as the run plays them: the command line's, or a replay's.
void settleGameOptions(const GameInterface& game) {
    const Recording settings = settingsInUse();
    for (const OptionRow& row : game.options)
        if (row.header && row.settled) row.settled(settingText(row.header, settings));
}

}  // namespace

void openConsole(int argc, char** argv, const GameInterface& game) {
    describeGame(game);
    readCommandLine(argc, argv, false,
                    {game.options,
#ifndef __EMSCRIPTEN__
                     headlessBackend.options, windowBackend.options, roomBackend.options,
#endif
                     mirrorBackend.options});
    checkCombinations();
    checkWavFile();
    wavWriter = writeWav;
#ifndef __EMSCRIPTEN__  // a page serves nothing: it only joins
    if (!netOptions.serve.empty()) runServer();
#endif
    const Backend* chosen = chooseBackend(false);
    backend = chosen->run ? chooseBackend(true) : chosen;
    if (backend == &terminalBackend && options.nineDot && !optionFromSettings("nine-dot"))
        consoleNote("--nine-dot changes only the window's look (--window); the terminal ignores it");
    if (chosen->run) chosen->run();
    resetScreenModel();
    resetMusic();
    openReplays();
    settleGameOptions(game);
    if (!backend->open()) std::exit(2);
    startReplays();
}

}  // namespace zandrovia
