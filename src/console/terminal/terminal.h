// SPDX-License-Identifier: GPL-2.0-or-later
// terminal.h: the pure parts of the terminal backend, testable without a terminal.
//
//   KeyDecoder decoder;                         // xterm-style CSI and SS3 keys built in
//   decoder.addSequence("\x1b[[A", extendedKey(SCAN_F1));   // what terminfo announces
//   decoder.feed(bytes, now, keys);             // complete keys are appended to keys
//   decoder.flush(now, keys);                   // a lone Esc once it has waited long enough
//
//   TerminalScreen view;
//   view.configure({columns, rows, ColourMode::TrueColour, bce});
//   std::string bytes = view.render(screen);   // "" when the terminal already shows the model
#pragma once

#include "console/core/core.h"

#include <string>
#include <string_view>
#include <vector>

namespace zandrovia {

// Keys ------------------------------------------------------------------------
inline constexpr double ESC_TIMEOUT = 0.030;  // a lone Esc waits this long for the rest of a sequence

// What the terminal's input holds: keys, and its answers to the backend's questions.
enum class KeyEventKind {
    Typed,              // a key whose release the terminal does not report
    Press,              // a key held down until its Release (the kitty keyboard protocol's events)
    Release,
    KeyboardFlags,      // the answer to CSI ? u: the keyboard protocol's flags in force
    DeviceAttributes,   // the answer to a primary device attributes request (CSI c)
    FocusLost,          // the terminal's window lost the keyboard (focus reports, mode 1004)
};

struct KeyEvent {
    KeyEventKind kind = KeyEventKind::Typed;
    std::string key;    // Typed, Press, Release: the key text
    int flags = 0;      // KeyboardFlags
    bool operator==(const KeyEvent&) const = default;
};

// The kitty keyboard protocol's progressive enhancements the backend asks for.
inline constexpr int KITTY_DISAMBIGUATE = 1, KITTY_EVENT_TYPES = 2, KITTY_ALL_KEYS = 8, KITTY_TEXT = 16;
inline constexpr int KITTY_FLAGS = KITTY_DISAMBIGUATE | KITTY_EVENT_TYPES | KITTY_ALL_KEYS | KITTY_TEXT;

// Turns the bytes a terminal sends for key presses into key texts. Sequences may
// arrive split across reads; an incomplete one waits until ESC_TIMEOUT after its
// first byte and is then taken as the keys it spells (Esc, Alt+letter, ...). A
// malformed or overlong sequence is dropped whole, never turned into keys.
//
// The kitty keyboard protocol's key events (CSI code ; modifiers : event ; text u,
// and the CSI forms of the other keys with an event) are keys too. Until the backend
// sets releases, every key is Typed and release events are dropped; with releases,
// the keys of escape sequences are a Press and, later, a Release with the same key
// text, and the terminal's own repeats are dropped.
struct KeyDecoder {
    struct Sequence {
        std::string bytes;          // starts with ESC
        std::string keyText;
    };
    std::vector<Sequence> extra;    // from terminfo, tried before the built-in grammar
    std::string pending;            // bytes of an incomplete sequence
    double pendingSince = 0;
    bool discarding = false;        // inside an overlong sequence, until its final byte or a pause
    double lastByteAt = 0;
    bool releases = false;          // the terminal reports presses and releases
    struct Held {
        int identity;               // the physical key, as the terminal numbers it
        std::string keyText;        // what its press gave: its release gives the same
    };
    std::vector<Held> held;

    // Backend set-up: a sequence the terminal announces for a key; ignored unless it starts with ESC.
    void addSequence(const std::string& bytes, const std::string& keyText);
    // Backend input: decodes bytes read at time now, appending every complete event.
    void feed(std::string_view bytes, double now, std::vector<KeyEvent>& events);
    // Backend input: after ESC_TIMEOUT the pending bytes are taken for what they are.
    void flush(double now, std::vector<KeyEvent>& events);
    // The same, keeping only the key texts of what was typed and pressed.
    void feed(std::string_view bytes, double now, std::vector<std::string>& keys);
    void flush(double now, std::vector<std::string>& keys);
    bool waiting() const { return !pending.empty(); }
    double deadline() const { return pendingSince + ESC_TIMEOUT; }

private:
    void decode(bool final, std::vector<KeyEvent>& events);
};

// What the terminal's terminfo entry ($TERM) announces; all empty without one.
struct TerminfoFacts {
    int colours = 0;                                            // 0: not announced
    bool bce = false;                                           // erasing paints the current background
    std::vector<KeyDecoder::Sequence> keys;                     // the extended keys it sends
};
TerminfoFacts readTerminfo();                                   // terminal backend set-up; writes nothing

// Screen ----------------------------------------------------------------------
enum class ColourMode { Ansi16, Cube256, TrueColour };

inline constexpr int SHORT_ROWS = SCREEN_ROWS - 1;  // the fewest rows the game plays in

// The rows of the screen that hold anything but blanks, as plain UTF-8 lines without
// trailing blanks: what the game's last screen said, for the normal screen.
std::string screenAsText(const ScreenModel& model);

struct TerminalLook {
    int columns = 80;
    int rows = 25;
    ColourMode colours = ColourMode::TrueColour;
    bool bce = false;               // erasing paints the current background
};

// Chooses the colour mode from COLORTERM and the number of colours terminfo gives (0 unknown).
ColourMode chooseColourMode(const char* colorterm, const char* term, int terminfoColours);

// One terminal column as it shows: a glyph, its colours (display colours 0..63, or
// ANY where nothing of that colour is visible) and blink.
struct TerminalCell {
    char32_t glyph = 0;             // 0: nothing known yet
    uint8_t fore = 0, back = 0;
    bool blink = false;
    bool operator==(const TerminalCell&) const = default;
};
inline constexpr uint8_t ANY_COLOUR = 0xFF;

// The renderer: keeps a shadow of what the terminal shows and turns the screen
// model into the fewest bytes that make the terminal show it.
struct TerminalScreen {
    // Backend: the terminal's size and abilities; the next render repaints everything.
    void configure(const TerminalLook& look);
    // Backend: the terminal's contents are unknown (resume, redraw); the next render repaints.
    void invalidate();
    // Backend present: the bytes that bring the terminal up to the model, in one
    // synchronized update; "" when nothing changed.
    std::string render(const ScreenModel& model);
    // Too small for the game to go on: it waits until the terminal grows. A terminal of
    // SHORT_ROWS rows plays, showing rows 1..24; row 25 is left out.
    bool tooSmall() const { return look.columns < SCREEN_MAX_COLUMNS || look.rows < SHORT_ROWS; }
    // The model needs the row this terminal leaves out: something other than blanks stands on row 25.
    bool lacksRowFor(const ScreenModel& model) const;
    // The request to enlarge the terminal to 80 columns and rowsWanted rows, replacing whatever it showed.
    std::string renderTooSmall(int rowsWanted = SHORT_ROWS);
    // Backend: the terminal shows its cursor again (entering, resuming).
    void cursorShown() { cursorHidden = false; }
    bool hidesCursor() const { return cursorHidden; }
    // The cell the terminal should show at 0-based terminal row and column of the 80 x 25 area.
    static TerminalCell wanted(const ScreenModel& model, int row, int column);

private:
    TerminalLook look;
    std::vector<TerminalCell> shadow;   // SCREEN_ROWS x SCREEN_MAX_COLUMNS
    bool full = true;                   // repaint the whole terminal, border included
    uint8_t border = 0xFF;              // display colour the border shows
    uint64_t version = 0;               // model version the shadow was brought up to
    int cursorRow = -1, cursorColumn = -1;  // where the terminal's cursor stands, -1 unknown
    bool cursorHidden = false;          // the model's cursor stands on a row the terminal lacks
    uint8_t penFore = ANY_COLOUR, penBack = ANY_COLOUR;  // colours in force, ANY_COLOUR unknown
    int penBlink = -1;

    void moveTo(std::string& out, int row, int column);
    void pen(std::string& out, uint8_t fore, uint8_t back, bool blink);
    void paintBorder(std::string& out, uint8_t colour);
    int top() const { return (look.rows - SCREEN_ROWS) / 2; }
    int left() const { return (look.columns - SCREEN_MAX_COLUMNS) / 2; }
};

}  // namespace zandrovia
