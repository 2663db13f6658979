// match_screen.h: the 40-column match screen. The left 27 columns hold one window per
// player, each centred on its player and redrawn from the Board every pass; row 12
// carries the messages; columns 29..40 hold the status panel (panel.h).
//
//   setUpMatch();          // match/setup.h: 40 columns, records and timers
//   showMatchIntro();      // panel, frames, "Press any key", animation, 3-2-1, "GO !!"
//   runMainLoop();         // game/main_loop.h: every pass calls drawWindows()
#pragma once

#include <cstdint>
#include <string>

namespace zandrovia {

struct WindowPlace {
    int top;                // screen row of the window's first row
    int left;               // screen column of its first column
    int halfWidth;          // Board columns shown on each side of the player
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

// Called by the main loop at the start of every pass, after stampPlayers: every cell of
// every player's window, eliminated players' included, from the Board as it stands.
void drawWindows();

// Palette register 0, the border and every black cell, flashes in another colour.
void showHitFlash();                        // HIT_FLASH_COLOUR
void showBombFlash();                       // BOMB_FLASH_COLOUR
void endFlash();                            // black again

// Called by the shell loop once per match, right after setUpMatch: panel, frames, the key
// prompt (waits for one key), the opening animation, the labels, the countdown, "GO !!".
void showMatchIntro();

// The closing sequence: the frames close over the windows in 370 steps while the winner
// text flashes and keys are thrown away, then closeMatchScreen().
void runMatchEnd();
void closeMatchScreen();                    // the screen cleared and back at 80 columns

}  // namespace zandrovia
