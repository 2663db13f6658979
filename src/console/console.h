// SPDX-License-Identifier: GPL-2.0-or-later
// console.h: the only door to the screen, keyboard, speaker, clock and random numbers.
//
// Game code includes this header and nothing else of console/. Every call works on
// the shared screen model and keyboard buffer; the backend chosen at start-up (a
// terminal, an SDL2 window, or the headless runner) presents the model, feeds keys
// into the buffer, waits and sounds notes.
//
//   setWidth(40);                      // 40 columns, cleared, cursor at 1,1
//   setColour(15, 0); locate(12, 13);
//   writeNumber(3); lineEnd();         // " 3 " at row 12, columns 13..15
//   playMusic("o3l8b");                // blocks as the speaker would
//   std::string key = upperCase(pollKey());
//
// Texts are code page 437 bytes. Write literals in UTF-8 and convert them with
// cp437() or the _cp suffix: writeText("2 = Español"_cp).
//
// An argument out of range stops the program with a message naming the call, the
// value and an error number, and a non-zero exit status.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zandrovia {

inline constexpr int KEEP = -32768;  // an omitted argument of setColour or locate

// Screen ----------------------------------------------------------------------
void setWidth(int columns);                  // 40 or 80; clears the screen, cursor to 1,1; colours stay
void clearScreen();                          // blanks in the current colours, cursor to 1,1
void setColour(int fore, int back = KEEP);   // fore 0..31 (16..31 blink), back 0..15 taken modulo 8
void locate(int row, int column = KEEP);     // row 1..25, column 1..width
void writeText(std::string_view text);       // at the cursor; a line end first if it would not fit
void writeNumber(double value);              // sign position, digits, one trailing blank
void lineEnd();                              // column 1 of the next row; scrolls below row 25
void setPalette(int reg, int colour);        // register 0..15 to display colour 0..63; 0 is also the border

// Keyboard --------------------------------------------------------------------
std::string pollKey();                       // never waits: "", one character, or code 0 + scan code
void discardKeys();                          // polls until a poll finds no key, throwing every key away

// Key texts of the extended keys: code 0 + scan code.
inline std::string extendedKey(int scanCode) { return std::string(1, '\0') + char(scanCode); }
inline constexpr int SCAN_UP = 72, SCAN_DOWN = 80, SCAN_LEFT = 75, SCAN_RIGHT = 77, SCAN_HOME = 71, SCAN_END = 79,
                     SCAN_PGUP = 73, SCAN_PGDN = 81, SCAN_INS = 82, SCAN_DEL = 83, SCAN_F1 = 59, SCAN_F11 = 133,
                     SCAN_F12 = 134;
inline constexpr char KEY_ENTER = 13, KEY_ESC = 27, KEY_TAB = 9, KEY_BACKSPACE = 8;

// Sound -----------------------------------------------------------------------
void playMusic(std::string_view text);       // music macro language, blocking as the speaker would

// Clock and random numbers ----------------------------------------------------
double clockSeconds();                       // seconds since midnight in ticks of 1/18.2065 s
void seedRandom(double value);               // starts the random sequence
double randomSeed();                         // what it was last started from: --seed when given
double random();                             // uniform, 0 <= r < 1
uint64_t mixBits(uint64_t z);                // the generator's bit mixer, for a sequence of the game's own

// Text operations -------------------------------------------------------------
std::string numberText(double value);        // " 5", "-3": writeNumber's text without the trailing blank
std::string trimLeft(std::string_view text); // without leading blanks
std::string upperCase(std::string_view text);// a..z and the code page 437 letters ä ö ü é ñ å ç
std::string repeatChar(int count, std::string_view text); // count copies of text's first character
std::string spaces(int count);               // count blanks
double numberValue(std::string_view text);   // the number at the start of text, 0 if none
std::string messageQuote(std::string_view text); // text from outside as a one-line message may quote it
std::string keyNamed(std::string_view name); // a key text by its name in scripts ("W", "Tab", "Up"); "" if none

// The folders the game's data is looked for in, first first: --data DIR alone when
// given; else the working folder ("."), $XDG_DATA_HOME/zandrovia, DIR/zandrovia for
// each DIR of $XDG_DATA_DIRS, and the folder the install put it in.
std::vector<std::string> dataFolders();

// Program start and end -------------------------------------------------------
// A row of the command line: --NAME [VALUE] and its text in --help. The kit, each
// backend and the game bring their own rows; the command line reads them all.
struct OptionRow {
    const char* name;                           // without the leading --
    const char* value = nullptr;                // the value's name in --help; nullptr: it takes none
    const char* help = nullptr;                 // its text in --help (a line break goes on under it)
    std::string (*take)(const char* value) = nullptr;  // "" when it fits, else the fault in one line
    // A setting of play has a line of a recording's header, which checks its value.
    const char* header = nullptr;
    std::string (*given)() = nullptr;           // its header value as the command line left it
    void (*settled)(const std::string& value) = nullptr;  // ... and as the run plays it (a replay's)
    // zandrovia-server's: its text in --help ("": help's), nullptr where the server
    // takes no such option; and the value's name there when it is another.
    const char* server = nullptr;
    const char* serverValue = nullptr;
    // It may stand in the settings file as `NAME = VALUE` (`NAME = yes` when it takes
    // none). A row without help is read from the settings file only.
    bool inSettings = false;
};

// What the console cannot see of the game, handed over once, at start: what replays
// check and record, how the seats of an online room reach the one keyboard, and the
// game's own options.
struct GameInterface {
    uint64_t (*fingerprint)(uint64_t hash) = nullptr;  // folds the whole game state into hash
    std::string (*settings)() = nullptr;       // the settings that change play, as one line of text
    std::string (*stageFile)() = nullptr;      // the stage file the game would open, "" when there is none
    // What a key pressed at seat 1..4's own keyboard becomes on the one keyboard, "" to
    // drop it; unset, only seat 1 plays.
    std::string (*seatKey)(int seat, const std::string& key) = nullptr;
    bool (*seatIsComputer)(int seat) = nullptr; // a room seats joiners only where a person plays
    // While seat 1 is empty another seat drives the menus, Esc and the exit question;
    // the room tells its server where the game stands.
    void (*seatDrives)(int seat) = nullptr;
    int (*playersChosen)() = nullptr;           // the number of players of the match, chosen or to come
    bool (*inMatch)() = nullptr;
    // The key a gamepad's control presses now: the pad steers player 1..4 (0: none), the
    // control is a PAD_ action; "" presses nothing. Unset, pads do nothing.
    std::string (*padKey)(int player, int action) = nullptr;
    std::span<const OptionRow> options = {};   // read with the kit's, listed in --help
};

// A gamepad's controls as padKey is asked about them: the first five in the order of
// the players' bound keys.
enum PadAction : int {
    PAD_UP = 1,
    PAD_RIGHT,
    PAD_DOWN,
    PAD_LEFT,  // the d-pad and the left stick
    PAD_FIRE,       // the south button (A, Cross) and the right trigger
    PAD_EAST,       // B, Circle
    PAD_START,
    PAD_BACK,
    PAD_ACTIONS = PAD_BACK
};

// The keys a pad presses outside a match: the arrows, Enter for Fire and Start, Esc.
inline std::string padMenuKey(int action) {
    switch (action) {
        case PAD_UP: return extendedKey(SCAN_UP);
        case PAD_RIGHT: return extendedKey(SCAN_RIGHT);
        case PAD_DOWN: return extendedKey(SCAN_DOWN);
        case PAD_LEFT: return extendedKey(SCAN_LEFT);
        case PAD_FIRE:
        case PAD_START: return std::string(1, KEY_ENTER);
        default: return std::string(1, KEY_ESC);
    }
}

// Takes the game, reads the command line and opens the backend it asks for. Prints help
// or a one-line error and exits (0 or 2) where the command line asks for it.
void openConsole(int argc, char** argv, const GameInterface& game = {});

// The game opened its stage file NAME: a recording notes bytes that differ from the last
// ones noted, a replay gives back the bytes its run read. nullptr: read the file itself.
const std::string* stageFileRead(const std::string& name, std::FILE* file);

// Presents the screen as it stands and leaves the program; the backend restores
// what it changed. A stage-file failure passes a non-zero status.
[[noreturn]] void endProgram(int status = 0);

// A one-line note on standard error, shown once the display has been given back: why a
// file could not be read, where the screen can only say that it is missing.
void consoleNote(const std::string& text);

// Error stops: a run-time error of the game itself (input past the end of the stage
// file). Restores the display, prints "zandrovia: error 62 (...) in WHERE" and stops
// with a non-zero status.
inline constexpr int ERROR_ILLEGAL_CALL = 5;    // an argument out of range
inline constexpr int ERROR_PAST_END = 62;       // input past end of file
[[noreturn]] void errorStop(int number, const std::string& where);

// Replays ---------------------------------------------------------------------
uint64_t fingerprintBytes(uint64_t hash, const void* bytes, std::size_t size);  // 64-bit FNV-1a
inline constexpr uint64_t FINGERPRINT_START = 0xCBF29CE484222325ULL;

// Code page 437 ---------------------------------------------------------------
std::string cp437(std::string_view utf8);    // UTF-8 to code page 437 bytes ('?' where it has no glyph)
std::string utf8(std::string_view cp437Text);// code page 437 bytes to UTF-8 glyphs (code 0 as a blank)
char32_t glyphOf(uint8_t code);              // the Unicode glyph of one code page 437 code

inline std::string operator""_cp(const char* text, std::size_t length) { return cp437(std::string_view(text, length)); }

}  // namespace zandrovia
