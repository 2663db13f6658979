// core.h: what every backend shares behind console.h. Game code never includes it.
//
// Sections: screen model, keyboard buffer, music, notes and sound, backends,
// options and start-up, error stops.
#pragma once

#include "console/console.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace zandrovia {

// Screen model ----------------------------------------------------------------
inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_MAX_COLUMNS = 80;

struct ScreenCell {
    uint8_t code = ' ';
    uint8_t attr = 0x07;  // bits 0..3 foreground, 4..6 background, 7 blink
};

struct ScreenModel {
    ScreenCell cells[SCREEN_ROWS][SCREEN_MAX_COLUMNS];  // [row - 1][column - 1]
    int width = 80;
    int cursorRow = 1;
    int cursorColumn = 1;       // may be width + 1 after the last column was written: the wrap is pending
    int foreColour = 7;         // 0..31, 16..31 blinking
    int backColour = 0;         // 0..7
    uint8_t palette[16];        // display colour 0..63 of every attribute colour
    uint64_t version = 0;       // bumped on every change; lets a backend skip an unchanged model
};

extern ScreenModel screen;

void resetScreenModel();                        // 80 columns, blanks, start palette, colours 7 on 0
inline constexpr uint8_t startPalette(int reg) { return reg == 6 ? 20 : reg < 8 ? reg : 48 + reg; }
uint32_t displayRgb(int displayColour);         // 6-bit rgbRGB to 0xRRGGBB
uint32_t attributeRgb(int colour);              // colour 0..15 through its palette register
std::string screenRowText(int row);             // row 1..25 as UTF-8 glyphs, as wide as the screen
std::string screenRowColours(int row);          // row 1..25, a cell as foreground 0-f and background 0-7
inline int cursorDisplayColumn() { return screen.cursorColumn > screen.width ? screen.width : screen.cursorColumn; }

void appendUtf8(std::string& out, char32_t c);  // one code point, UTF-8 encoded

// Keyboard buffer -------------------------------------------------------------
inline constexpr std::size_t KEY_BUFFER_KEYS = 15;  // the PC's keyboard buffer held 15 keys

bool pushKey(const std::string& keyText);       // backends: one key text, in the order pressed; false: full, dropped
bool keyBufferFull();                           // a key pushed now would be dropped
void clearKeyBuffer();
std::size_t keysWaiting();
void noteBusy();                                // something other than polling happened: no idle wait yet

int letterScanCode(char letter);                // Alt+letter: the scan code of the letter key, 0 if none

// Music -----------------------------------------------------------------------
struct MusicState {
    int tempo = 120;        // quarter notes per minute, 32..255
    int length = 4;         // default note length 1/n, 1..64
    int octave = 4;         // 0..6
    double articulation = 7.0 / 8.0;  // MN 7/8, ML 1, MS 3/4
    bool background = false;          // MB: return without waiting
};

struct MusicEvent {
    double duration;        // seconds, dots included
    double frequency;       // Hz; 0 for a rest
    double sounding;        // seconds the note sounds (its articulated part); 0 for a rest
};

extern MusicState musicState;
inline constexpr double MUSIC_RETURN_EARLY = 10.0 / 582.6;  // a call returns when its last note has this left

// Parses text into events, updating state; an error stops the program as playMusic would.
std::vector<MusicEvent> parseMusic(std::string_view text, MusicState& state);
double noteFrequency(int octave, int semitone); // semitone 0 = C; octave 3 begins at 523.25 Hz
void resetMusic();                              // start state, nothing queued

// Notes and sound -------------------------------------------------------------
struct Note {
    double start;           // backend seconds (now()) when the note begins
    double length;          // seconds it sounds
    double frequency;       // Hz
};

extern std::vector<Note> recordedNotes;         // every note sounded, kept when --wav is given
extern std::vector<std::string>* musicLog;      // when set, every playMusic text is appended (tests)

// Backends --------------------------------------------------------------------
// One table per backend, chosen at start-up. Every function is called from the
// game's thread only.
struct Backend {
    const char* name;
    bool (*open)();                 // set up display and input; false: the error is printed, exit 2
    void (*present)();              // show the screen model if it changed
    void (*pump)();                 // move waiting input into the keyboard buffer, never waits
    void (*idle)();                 // polls keep finding nothing: may wait a millisecond or two for input
    double (*now)();                // monotonic seconds since open, the time base of music
    void (*waitUntil)(double t);    // until now() >= t, presenting and keeping input flowing
    void (*sound)(const Note& note);// sound a note at note.start; may be silent
    double (*timeOfDay)();          // seconds since local midnight, not quantised
    int (*close)(int status);       // restore what open changed; gives the exit status to use
    const char* option = nullptr;   // the command-line option that chooses it; none: the default
};

extern const Backend* backend;
extern const Backend modelBackend;              // the screen model alone, until a backend opens
extern const Backend headlessBackend;
extern const Backend terminalBackend;
extern const Backend windowBackend;

// Options and start-up --------------------------------------------------------
struct Options {
    bool headless = false;
    bool window = false;
    bool mute = false;
    bool nineDot = false;           // window: the 9-dot character cell
    std::string script;             // --script FILE
    std::string wav;                // --wav FILE
    bool haveSeed = false;
    double seed = 0;                // --seed N replaces the clock seed
    double clock = 43200;           // --clock SECONDS: headless time of day at start
};

extern Options options;

// Writes the WAV file if asked, closes the backend and exits.
[[noreturn]] void closeConsole(int status);
extern bool endedByGame;    // set by endProgram: the game ended itself, its last screen is its last word

// Error stops -----------------------------------------------------------------
// errorStop and the error numbers are public, in console.h.
inline constexpr int EXIT_ERROR_STOP = 3;       // exit status of an error stop

}  // namespace zandrovia
