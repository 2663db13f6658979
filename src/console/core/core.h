// SPDX-License-Identifier: GPL-2.0-or-later
// core.h: what every backend shares behind console.h. Game code never includes it.
//
// Sections: screen model, keyboard buffer, music, notes and sound, display, backends,
// waiting, options and start-up, error stops.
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
bool discardingKeys();                          // the polls of discardKeys are under way

int letterScanCode(char letter);                // Alt+letter: the scan code of the letter key, 0 if none
// The keys without a printable character by name: Enter Esc Tab Backspace Space, the
// arrows, Home End PgUp PgDn Ins Del, F1..F12. Scripts and recordings write keys so.
std::string namedKeyText(const std::string& name);  // "" when name is none of them
std::string keyTextName(const std::string& keyText); // "" when the key has no such name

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
// What writes recordedNotes to --wav at the program's end; set by whoever links the
// media's WAV writer (the command line), so that the core needs none of it.
extern bool (*wavWriter)(const std::string& path, const std::vector<Note>& notes, std::string& error);

// Display ---------------------------------------------------------------------
// Writes go into the screen model straight away; the display is refreshed from it
// DISPLAY_RATE times a second, the text mode's own rate and a little quicker than a
// match pass, so that no pass goes unseen. A refresh can happen at every poll and wait,
// and at any other console call once a whole frame has passed without one, so a long
// run of drawing is never shown half done. A poll that takes a key leaves a refresh that
// falls due there to the next poll or wait, so that it shows what the key did: in a
// match the second poll or the rest of the pass, not a frame later.
//
// Our loops sleep between polls where the old ones spun, so the flicker a monitor
// caught in the middle of a busy loop has to be made on purpose. A round is what the
// program writes between two of its waits (a poll, or a music string that blocks). A
// cell that took the same two or more values in each of the last two rounds shows them
// one a refresh until a round writes it differently; any other cell shows the model.
// A loop rewriting a cell with changing values thus flickers for as long as it runs,
// while a cell cleared and redrawn once, a change once a pass, or two screens drawn
// back to back (keys typed ahead write different values) show nothing in between.
inline constexpr double DISPLAY_RATE = 70;
inline constexpr int FLICKER_VALUES = 16;       // values a flickering cell cycles through, at most

// The screen model as the next refresh shows it, flickering cells moved on to their
// next value; its version changes only when what it shows does. The headless runner's
// screen, colours and png show the model itself.
const ScreenModel& nextDisplay();
bool flickering();                              // some cell shows its values in turn
uint64_t displayContentVersion();               // changes when the model under the flicker does
void noteCellWritten(int row, int column);      // screen model: a cell (0-based) was written
void noteScreenRewritten();                     // screen model: every cell may have changed
void endRound();                                // the program waits: a round of writes ends
void resetDisplay();                            // no flicker, no round; the display shows the model
bool screenIsBlank();                           // every cell a blank glyph on one background

// Backends --------------------------------------------------------------------
// One table per backend, a row of BACKENDS[] in launch/program.cpp, which chooses it by
// its option. Rows are filled by field name. Every function is called from the game's
// thread only. console/template/ holds the skeleton of a new one.
//
// The core decides when to present and how long to wait; a backend only shows what
// it is given and waits for input. Keep in mind that ANY console call may end the
// program: a stop signal or a closed window seen while waiting ends it through
// closeConsole, a bad argument through errorStop, and neither returns. So a backend
// keeps nothing half done across its own calls: the terminal or window must be left in
// a state close() can restore at every point where it calls back into the core.
struct Backend {
    const char* name = nullptr;
    // Set up display and input; false: the error is printed, the program exits with 2.
    bool (*open)() = nullptr;
    // Show this display model; called on every refresh, so a model whose version has
    // not changed must cost next to nothing. nullptr: nothing is shown (no display
    // clock, no flicker bookkeeping).
    void (*present)(const ScreenModel& display) = nullptr;
    // Move waiting input into the keyboard buffer, then wait until now() reaches until
    // or input arrives, whichever is first; an until already past only takes the input.
    // A deadline rather than a length, so that a virtual clock lands on it exactly.
    void (*wait)(double until) = nullptr;
    double (*now)() = nullptr;      // monotonic seconds since open, the time base of music
    void (*sound)(const Note& note) = nullptr;  // sound a note at note.start; may be silent
    double (*timeOfDay)() = nullptr;  // seconds since local midnight, not quantised
    int (*close)(int status) = nullptr;  // restore what open changed; gives the exit status to use
    const char* chosenBy = nullptr; // the option (one of its rows) that chooses it; none: the default
    // A virtual clock: an idle poll moves it on by exactly this, and waits are not spun.
    // 0: a real clock, and the core's idle policy saves the CPU.
    double pollStep = 0;
    // The program ended by itself (endProgram) on a screen that is not blank, already
    // presented: a backend whose picture goes away at close may keep it shown until the
    // player is done with it. nullptr: nothing to keep.
    void (*keepFinalScreen)() = nullptr;
    // A real clock whose wait lands on its deadline closely enough for the passes (a
    // room on a socket): music waits sleep to their end instead of spinning the last
    // stretch. false: the core spins it, as a terminal's or a window's timing needs.
    bool preciseWait = false;
    // A screen long still sleeps at most this long at a time, so that what the wait does
    // not see is looked at this often: a pad plugged in (no file to wait on), the link of
    // an online client in a terminal or a window.
    double longestSleep = 0.1;
    std::span<const OptionRow> options = {};  // its options, which travel with it
    // A program of its own instead of the game (a room's mirror): it shows on the display
    // backend the command line chooses beside it, which is in `backend` when it runs.
    void (*run)() = nullptr;
    // options.title or options.terminalTitle changed while open (a replay's speed): show
    // it. nullptr: the backend shows no title.
    void (*retitle)() = nullptr;
};

extern const Backend* backend;
extern const Backend modelBackend;              // the screen model alone, until a backend opens
extern const Backend headlessBackend;
extern const Backend terminalBackend;
extern const Backend windowBackend;
extern const Backend webBackend;         // the browser build's display
extern const Backend mirrorBackend;      // --join: a room of a server, shown here (net/client)

// Waiting ---------------------------------------------------------------------
// What the core is waiting for while it is in backend->wait, for tests and tools that
// act at the program's chances (the moments a person could press a key).
enum class WaitKind {
    Poll,       // a poll takes the input that is there, without waiting
    Idle,       // polls keep finding nothing: a wait for input or the next due moment
    Music,      // a music string blocks until its moment
};
WaitKind waitKind();
// The wait's end is no moment of the program's (an idle wait, or a music wait run on to
// the refresh that shows its step): a backend may end it a little late, on a timer alone.
bool waitMayEndLate();
inline constexpr double NO_WAIT = -1;           // a wait's until that only takes the input there is

void refreshDisplay();                          // a wait or a poll: presents if the display clock says so
void deferRefresh();                            // a poll took a key: a refresh due waits for what the key does
void displayCheck();                            // consoleCall with a display
extern uint64_t callsSinceStep;                 // console calls since the last step (replays)
extern uint64_t replayStopCall;                 // the call of this gap where a replay stops; 0: none
[[noreturn]] void stopReplayHere();
// Any other console call: presents once a frame is overdue. Inline, as the screen calls
// come by the thousand a pass and a backend that shows nothing must not pay for them.
inline void consoleCall() {
    if (++callsSinceStep == replayStopCall) stopReplayHere();
    if (backend->present) displayCheck();
}
void presentFinalScreen();                      // the program ends: the model itself, at once
void presentNow();                              // a screen that came paced (an online room's): shown as it comes
void takeInput();                               // a poll: the input there is, no wait
void idleWait();                                // polls keep finding nothing: a wait for input or a due moment
void noteClockRead(double toNextTick);          // clockSeconds: the loop watches the clock, which ticks so soon
// Until backend->now() >= t, presenting and taking input; a music wait gives the end of
// the music queued, before which it may run on to the refresh that shows its step.
void waitUntil(double t, double musicRunsUntil = -1);
void resetWaiting();                            // idle policy and display clock as at start

// The local time of day in seconds since midnight, for backends on the real clock.
double localTimeOfDay();

// Options and start-up --------------------------------------------------------
struct Options {
    bool headless = false;          // the rows of the backends set these ...
    bool window = false;
    bool mute = false;
    bool pads = true;               // --pads off: gamepads are left alone
    bool nineDot = false;           // window: the 9-dot character cell
    std::string script;             // --script FILE
    std::string wav;                // --wav FILE
    bool haveSeed = false;
    double seed = 0;                // --seed N replaces the clock seed
    double clock = 43200;           // --clock SECONDS: headless time of day at start
    // The game's --computer and --level as a recording's header holds them: [player] the
    // computer's level, 0 the keyboard; the level of a player made a computer later.
    int computer[5] = {};
    int level = 2;
    std::string record;             // --record FILE
    std::string replay;             // --replay FILE
    bool toEnd = false;             // --to-end: headless, the final screen and fingerprint of the replay
    std::string title = "Zandrovia";// the window's title
    std::string
        terminalTitle;      // the terminal's title while the game has it, given back on every way out; "": untouched
};

extern Options options;

// The game handed over at start (openConsole; tests that run the kit alone call describeGame).
const GameInterface& theGame();
void describeGame(const GameInterface& game);

// For option rows: the value of --NAME as a file name or a number, "" when it is one.
std::string takeFileName(const char* option, const char* text, std::string& into);
std::string takeNumber(const char* option, const char* text, double& into);
bool optionGiven(const char* name);     // --NAME was on the command line (launch/)

// Where the program stands (install.cpp).
extern const char* const PROGRAM_VERSION;   // CMake's project version
extern std::string dataOption;              // --data DIR: the one folder of the game's data
extern std::string shotsOption;             // --shots DIR: where PrintScreen saves
std::string configFolder();                 // $XDG_CONFIG_HOME/zandrovia, "" with no home at all
std::string stateFolder();                  // $XDG_STATE_HOME/zandrovia (~/.local/state), "" with no home
std::string picturesFolder();               // --shots, or $XDG_PICTURES_DIR/zandrovia, ~/Pictures/zandrovia

// Writes the WAV file if asked, closes the backend and exits.
[[noreturn]] void closeConsole(int status);
extern bool endedByGame;    // set by endProgram: the game ended itself, its last screen is its last word

// Error stops -----------------------------------------------------------------
// errorStop and the error numbers are public, in console.h.
inline constexpr int EXIT_ERROR_STOP = 3;       // exit status of an error stop

}  // namespace zandrovia
