// SPDX-License-Identifier: GPL-2.0-or-later
// match_pass.h: a real two-player match for the terminal benchmarks: stage 1 of the
// bundled data/KORVAX.MAP read by the game's own loader, the match set up and opened
// as the shell loop does it, and each pass runPass() itself.
//
//   startRealMatch(false);          // stage loaded, setUpMatch(), showMatchIntro()
//   walkPlayer1To(AMONG_COINS);     // or leave both players on their start cells
//   Walker walker;
//   pushKey(walker.nextKey());      // player 1 walks a step this pass
//   runPass();
#pragma once

#include "console/core/core.h"
#include "display/match_screen.h"
#include "flow/match_sequences.h"
#include "game/main_loop.h"
#include "keys/bindings.h"
#include "match/setup.h"
#include "match/state.h"
#include "stages/stage_file.h"

#include <filesystem>
#include <string>

namespace zandrovia::bench {

inline constexpr int WALK_ROW = 19;     // open floor from wall to wall on stage 1
inline constexpr int AMONG_COINS = 50;  // column of WALK_ROW whose view holds a dozen coins

// The backend the match intro runs on, with a key handed over whenever it polls in
// vain while "Press any key" shows.
inline const Backend* introBase = nullptr;
inline Backend introBackend{};

inline void showIntroPressingAKey() {
    introBase = backend;
    introBackend = *backend;
    introBackend.wait = [](double until) {
        if (waitKind() == WaitKind::Idle && screenRowText(MESSAGE_ROW).find("Press any key") != std::string::npos)
            pushKey(" ");
        introBase->wait(until);
    };
    backend = &introBackend;
    showMatchIntro();
    backend = introBase;
}

// Called with the console open: stage 1 from the stage file, two players, English, the
// Orb roaming or not, the match set up and its intro played, "GO !!" gone.
inline void startRealMatch(bool orbRoams) {
    std::filesystem::current_path(ZANDROVIA_SOURCE_DIR "/data");
    language = 1;
    orbOption = int16_t(orbRoams ? 1 : 0);
    fullEOption = 1;
    setDefaultBindings();
    seedRandom(7);
    openStageFile();
    loadStage(selectedStage);
    playerCount = 2;
    setUpMatch();
    showIntroPressingAKey();
}

// Player 1's key for each pass: down its start column to WALK_ROW, then along the row,
// turning back wherever a step did not move it.
struct Walker {
    int across = ACTION_RIGHT;
    int lastColumn = -1;        // column before the last step along the row; -1 none yet

    std::string nextKey() {
        if (players[1].row < WALK_ROW) return keyBinding[1][ACTION_DOWN];
        if (players[1].column == lastColumn) across = across == ACTION_RIGHT ? ACTION_LEFT : ACTION_RIGHT;
        lastColumn = players[1].column;
        return keyBinding[1][across];
    }
};

// Passes with player 1 walking until it stands on WALK_ROW at column or to its right:
// a match at rest there still has coins blinking in view, unlike at the start cells.
inline void walkPlayer1To(int column) {
    Walker walker;
    while (players[1].row < WALK_ROW || players[1].column < column) {
        pushKey(walker.nextKey());
        runPass();
    }
}

}  // namespace zandrovia::bench
