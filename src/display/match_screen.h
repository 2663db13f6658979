// SPDX-License-Identifier: GPL-2.0-or-later
// match_screen.h: the match on a 40-column screen. Columns 1..27 are the players'
// windows onto the Board, each following its own player and drawn afresh each pass;
// the messages go on row 12 (message_row.h); the panel takes columns 29..40 (panel.h).
//
//   setUpMatch();          // flow/match_sequences.h: 40 columns, records and timers
//   showMatchIntro();      // panel, frames, "Press any key", animation, 3-2-1, "GO !!"
//   runMainLoop();         // game/main_loop.h: every pass calls drawWindows()
#pragma once

#include <cstdint>
#include <string>

namespace zandrovia {

struct WindowPlace {
    int top;                // screen row of the window's first row
    int left;               // screen column where it begins
    int halfWidth;          // how many Board columns the window shows left and right of its player
};

struct Glyph {
    uint8_t code;           // code page 437 character
    uint8_t fore;           // 0..15
    uint8_t back;           // 0..15; the screen takes it modulo 8
};

inline constexpr int WINDOW_ROWS = 11;
inline constexpr int WINDOW_HALF_HEIGHT = 5;
inline constexpr int MESSAGE_ROW = 12;
inline constexpr Glyph OUTSIDE_GLYPH = {177, 4, 0};     // "▒" red on black, every cell off the play area
inline constexpr int HIT_FLASH_COLOUR = 60;             // palette register 0 while a bullet hit is dealt
inline constexpr int BOMB_FLASH_COLOUR = 63;            // and in each bright half of a bomb's flash

// The frames around the window area, as the opening and closing sequences draw them.
std::string frameSideText();                // "║", 25 blanks, "║"
std::string frameBottomText();              // "╚", 25 x "═", "╝": the bottom edge of the upper frame
std::string frameTopText();                 // "╔", 25 x "═", "╗": the top edge of the lower frame

WindowPlace windowPlace(int count, int p);  // the window of player p in a match of count players
Glyph tileGlyph(int code);                  // a Board code as shown; the coin's colour follows blinkPhase

// Draws all windows, an eliminated player's included, from the Board as it stands; the
// pass calls it once the players are stamped in.
void drawWindows();

// Palette register 0, the border and every black cell, flashes in another colour.
void showHitFlash();                        // HIT_FLASH_COLOUR
void showBombFlash();                       // BOMB_FLASH_COLOUR
void endFlash();                            // black again

// The opening of a match (flow/match_sequences.h plays it), on a 40-column screen.
void openMatchScreen();                     // the screen cleared at 40 columns
void drawMatchFrames();                     // the frames around the window area, in red
void showKeyPrompt();                       // "Press any key" on the message row
void clearKeyPrompt();
void drawOpeningStep(int k);  // k = 10..0: the fill reaches rows k + 1 and 23 - k, the frame edges k and 24 - k
void drawLabels();  // each player's label, a computer's with its level below
void showCountdownNumber(int n);  // 3, 2 or 1 in white
void fadeCountdownNumber(int n, int step);  // the number's colour at that step of its 100, if it changes there
void showGo();  // "GO !!"
void clearGo();

// The close of a won match: at frame row k = 1..11 the frames shut one row further over
// the windows when moves is set, then closeMatchScreen().
void drawClosingFrames(int k, bool moves);
void closeMatchScreen();  // the screen cleared and back at 80 columns

}  // namespace zandrovia
