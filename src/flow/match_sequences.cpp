// SPDX-License-Identifier: GPL-2.0-or-later
// The match's opening, exit prompt and closing: the steps display/ draws, paced by music.
#include "flow/match_sequences.h"

#include "console/console.h"
#include "display/match_screen.h"
#include "display/message_row.h"
#include "display/panel.h"
#include "flow/key_waits.h"
#include "match/setup.h"
#include "match/sounds.h"
#include "match/state.h"

#include <string>

namespace zandrovia {

namespace {

constexpr int COUNTDOWN_STEPS = 100;
constexpr int GO_RESTS = 4;
constexpr int FRAME_MOVES_UNTIL = 12;   // the frame row k runs 1..11
constexpr int FRAME_EVERY = 3;          // steps per frame move
constexpr int LAST_STEP_K = 350;

void openWindows() {
    // Counts down because drawOpeningStep fills rows k + 1 and 23 - k: 11 and 13 at k = 10, 1 and
    // 23 at k = 0, so the windows open from the middle outwards.
    for (int k = 10; k >= 0; --k) {
        drawOpeningStep(k);
        playMusic(CUE_OPENING_STEP);
        flushKeys();
    }
}

// Each number is written at step 1 and rewritten by fadeCountdownNumber at steps 50, 60 and 70,
// the last time in black, so it is invisible until the next one.
void countDown() {
    for (int n = 3; n >= 1; --n) {
        for (int s = 1; s <= COUNTDOWN_STEPS; ++s) {
            if (s == 1) {
                showCountdownNumber(n);
                playMusic(CUE_COUNTDOWN_NUMBER);
            }
            fadeCountdownNumber(n, s);
            playMusic(CUE_COUNTDOWN_STEP);
            flushKeys();
        }
    }
}

// Keys pressed while "GO !!" shows stay for the first passes.
void playGo() {
    showGo();
    playMusic(CUE_GO);
    for (int i = 0; i < GO_RESTS; ++i) playMusic(CUE_GO_REST);
    clearGo();
}

// Takes the yes of both languages whichever is chosen; the key must already be in upper case.
bool isYes(const std::string& key) { return key == "Y" || key == "S"; }

}  // namespace

void setUpMatch() {
    openMatchScreen();
    setUpMatchRecords();
}

void showMatchIntro() {
    for (int p = 1; p <= playerCount; ++p) drawPanel(p);
    drawMatchFrames();
    showKeyPrompt();
    // Drops keys pressed earlier, which would otherwise answer the prompt at once.
    flushKeys();
    waitForAnyKey();
    clearKeyPrompt();
    openWindows();
    drawLabels();
    countDown();
    playGo();
}

namespace {
bool questionStands = false;  // askToLeave is waiting for Y or N
}

bool askingToLeave() { return questionStands; }

bool askToLeave() {
    int colour = 1;
    // Read through askingToLeave() while the loop below runs, so every return has to clear it
    // first.
    questionStands = true;
    for (;;) {
        showExitPrompt(colour);
        playMusic(CUE_EXIT_PROMPT_STEP);
        std::string key = upperCase(pollKey());
        if (isYes(key)) {
            questionStands = false;
            closeMatchScreen();
            return true;
        }
        if (key == "N") {
            questionStands = false;
            clearExitPrompt();
            return false;
        }
        // Steps through 1..15 without ever giving 0: 14 becomes 15, and 15 % 15 + 1 is 1.
        colour = colour % EXIT_PROMPT_COLOURS + 1;  // any other key is lost
    }
}

// k is first the frame row, raised every third pass, and from 12 on a plain pass counter. The
// eleventh move comes in pass 33, which also counts k on to 13; 350 is reached in pass 370.
void runMatchEnd() {
    int k = 1, f = FRAME_EVERY;
    for (;;) {
        if (k < FRAME_MOVES_UNTIL) {
            const bool moves = --f == 0;
            if (moves) f = FRAME_EVERY;
            drawClosingFrames(k, moves);
            if (moves) ++k;
        }
        flashWinnerText();
        playMusic(CUE_MATCH_END_STEP);
        // The order of the test matters: k is raised here only once the frames have shut, or they
        // would skip rows.
        if (k >= FRAME_MOVES_UNTIL && ++k == LAST_STEP_K) {
            closeMatchScreen();
            return;
        }
        flushKeys();
    }
}

}  // namespace zandrovia
