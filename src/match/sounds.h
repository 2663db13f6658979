// SPDX-License-Identifier: GPL-2.0-or-later
// sounds.h: the game's music strings, one name per occasion, in lower case exactly as
// played. A string's tempo and note length are whatever earlier strings set: "t255l64"
// during a match, tempo 120 in the menus.
#pragma once

namespace zandrovia {

// Match.
// clang-format off
inline constexpr const char* CUE_MATCH_TEMPO = "t255l64";            // match set-up
inline constexpr const char* CUE_OPENING_STEP = "p32p64";            // each frame step opening the match screen
inline constexpr const char* CUE_COUNTDOWN_NUMBER = "o3l8b";         // 3, 2, 1 shown; default length 1/8
inline constexpr const char* CUE_COUNTDOWN_STEP = "p64";             // each of the 100 steps of a number
inline constexpr const char* CUE_GO = "o4l1bl64";                    // "GO !!"; default length back to 1/64
inline constexpr const char* CUE_GO_REST = "p64";                    // the 4 rests before "GO !!" is erased
inline constexpr const char* CUE_PASS_REST = "p64";                  // end of every pass
inline constexpr const char* CUE_EXIT_PROMPT_STEP = "p16";           // every colour of the flashing exit prompt
inline constexpr const char* CUE_SHOT = "o3l64ab";                   // a player shoots
inline constexpr const char* CUE_WALL_HIT = "o4aa";                  // wall, or hard brick to brick
inline constexpr const char* CUE_DESTROY = "o3bagfedc";              // brick, coin, life, bomb or Full-E shot away
inline constexpr const char* CUE_PLAYER_HIT = "o3bagfedc";           // a bullet strikes a player, effects on or off
inline constexpr const char* CUE_WINNER = "o4eeebbbeeebbbeeebbb";    // the last player standing wins, effects on or off
inline constexpr const char* CUE_COIN = "o3dbb";                     // a coin counted
inline constexpr const char* CUE_SPEED_UP = "o3cdefo4cdef";          // the tenth coin: bullets faster
inline constexpr const char* CUE_LIFE = "o3cccco4cccc";              // a life restores one unit
inline constexpr const char* CUE_BOMB_BRIGHT = "o2bgp64";            // bomb flash, border white
inline constexpr const char* CUE_BOMB_DARK = "o2ecp64";              // bomb flash, border black again
inline constexpr const char* CUE_MINE = "o3bagfedc";                 // a mine costs a unit
inline constexpr const char* CUE_FULL_E = "o1cccco2cccco3cccco4cccco5cccc";  // full energy again
inline constexpr const char* CUE_SHIELD = "o4cdefo5cdef";            // the shield is picked up
inline constexpr const char* CUE_ITEM_ALARM = "o4bbbbbbbbccccccccbbbbbbbbcccccccc";  // a random item appears
inline constexpr const char* CUE_ORB_HIT = "o3bagfedc";              // the Orb touches a player, effects on or off
inline constexpr const char* CUE_MATCH_END_STEP = "p64";             // each step of the closing sequence

// Shell.
inline constexpr const char* CUE_LOGO_WIPE_STEP = "p64";             // logo wipe, tempo 120
inline constexpr const char* CUE_LOGO_TEMPO = "t200";                // the logo's later animations
inline constexpr const char* CUE_LOGO_STEP = "p64";                  // logo frame steps, tempo 200
inline constexpr const char* CUE_LOGO_NOTE_1 = "l4o4dp64";           // the four panels' rising notes
inline constexpr const char* CUE_LOGO_NOTE_2 = "ep64";
inline constexpr const char* CUE_LOGO_NOTE_3 = "fp64";
inline constexpr const char* CUE_LOGO_NOTE_4 = "gp64";
inline constexpr const char* CUE_LOGO_CLOSE = "t120l16o4cl4g";       // the logo's closing notes; tempo 120
inline constexpr const char* CUE_TITLE_TEMPO = "t120";               // the title begins
inline constexpr const char* CUE_WORD_FLASH_STEP = "p8p16p64";       // each step of the word flash
inline constexpr const char* CUE_BANNER_TEMPO = "t145";              // the banner build-up
inline constexpr const char* CUE_BANNER_STEP = "l64o2bagfedcp64";    // each letter of the build-up
inline constexpr const char* CUE_TITLE_TEMPO_BACK = "t120";          // back to tempo 120
inline constexpr const char* CUE_BANNER_HOP = "o4l64cp64";           // each hop of the banner
inline constexpr const char* CUE_TITLE_END = "o5l32c";               // the title animation ends
inline constexpr const char* CUE_MENU_PASS = "p64";                  // each pass of the main menu
inline constexpr const char* CUE_MENU_ENTER = "o4l16mncl8e.p64";     // a menu entry is chosen
inline constexpr const char* CUE_KEYS_TEMPO = "t120";                // the keyboard configuration opens
inline constexpr const char* CUE_CAPTURE_BLINK = "p32";              // each half of the capture blink
// clang-format on

}  // namespace zandrovia
