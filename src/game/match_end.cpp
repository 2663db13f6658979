// The winner text and the closing sequence.
#include "game/match_end.h"

#include "console/console.h"
#include "match/text.h"
#include "display/match_screen.h"
#include "match/sounds.h"
#include "match/state.h"
#include "match/waiting.h"

namespace zandrovia {

namespace {

const Wording TEXT_WINNER = {"WINNER:  PLAYER  ", "GANADOR: JUGADOR "};
constexpr int WINNER_TEXT_ROW = 12, WINNER_TEXT_COLUMN = 5;
constexpr int FRAME_COLOUR = 4;
constexpr int FRAME_MOVES_UNTIL = 12;   // the frame row k runs 1..11
constexpr int FRAME_EVERY = 3;          // steps per frame move
constexpr int LAST_STEP_K = 350;

}  // namespace

std::string winnerText() { return inLanguage(TEXT_WINNER) + trimLeft(numberText(winner)); }

void flashWinnerText() {
    if (++winnerTextColour == 16) winnerTextColour = 7;
    setColour(winnerTextColour, 0);
    writeLineAt(WINNER_TEXT_ROW, WINNER_TEXT_COLUMN, winnerText());
}

// Each row the frames leave becomes a frame side with blank inside, wiping the windows
// that no pass redraws any more.
void runMatchEnd() {
    const std::string side = frameSideText(), bottom = frameBottomText(), top = frameTopText();
    int k = 1, f = FRAME_EVERY;
    for (;;) {
        if (k < FRAME_MOVES_UNTIL) {
            setColour(FRAME_COLOUR);
            if (--f == 0) {
                f = FRAME_EVERY;
                if (k != 1) {
                    writeLineAt(k - 1, 1, side);
                    writeLineAt(25 - k, 1, side);
                }
                writeLineAt(k, 1, bottom);
                writeLineAt(24 - k, 1, top);
                ++k;
            }
        }
        flashWinnerText();
        playMusic(CUE_MATCH_END_STEP);
        if (k >= FRAME_MOVES_UNTIL && ++k == LAST_STEP_K) {
            clearScreen();
            setWidth(80);
            return;
        }
        flushKeys();
    }
}

}  // namespace zandrovia
