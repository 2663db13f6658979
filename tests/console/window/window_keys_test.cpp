// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/core/core.h"

#include <gtest/gtest.h>

#ifdef ZANDROVIA_HAVE_SDL2

#include "console/window/window_keys.h"

namespace zandrovia {
namespace {

// Checks how SDL key and text events become the terminal's key texts, first call by call and then
// over whole sequences. The early tests call keyDown and textKeys directly and pin down which keys
// give a text at once, which leave it to the text event that follows, and when that text is
// dropped as a copy. The last SDL test sends lists of events through run, which keeps one
// WindowKeys for the list, and compares the resulting changes as strings made by describe. Order
// matters, because WindowKeys carries state from one event to the next. Without SDL2 a single
// skipped test takes their place.
struct KeyDownCase {
    const char* name;
    SDL_Keycode sym;
    uint16_t mod;
    KeyAction action;
    std::string key;
};

// For a character key, NONE means that the key down gives nothing itself and the character is left
// to the text event. The modifiers choose the result: A alone gives NONE, A with Ctrl the control
// code 1, A with Alt extendedKey(30). Left Ctrl with right Alt counts as AltGr, so Q with both
// gives NONE and not extendedKey(16). Num Lock decides for the keypad: 8 is the up arrow's
// extendedKey(72) without it and NONE with it.
TEST(WindowKeys, KeyEventsGiveTheKeyTextsOfTheTerminal) {
    // The key expected wherever the action is not KEY, so the loop can compare the key in every
    // row and a stray text beside NONE or SAVE_PICTURE fails too.
    const std::string none;
    // clang-format off
    const KeyDownCase cases[] = {
        {"Up", SDLK_UP, KMOD_NONE, KeyAction::KEY, extendedKey(72)},
        {"Down", SDLK_DOWN, KMOD_NONE, KeyAction::KEY, extendedKey(80)},
        {"Left", SDLK_LEFT, KMOD_SHIFT, KeyAction::KEY, extendedKey(75)},
        {"Right", SDLK_RIGHT, KMOD_NUM, KeyAction::KEY, extendedKey(77)},
        {"Home", SDLK_HOME, KMOD_NONE, KeyAction::KEY, extendedKey(71)},
        {"End", SDLK_END, KMOD_NONE, KeyAction::KEY, extendedKey(79)},
        {"PgUp", SDLK_PAGEUP, KMOD_NONE, KeyAction::KEY, extendedKey(73)},
        {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, KeyAction::KEY, extendedKey(81)},
        {"Ins", SDLK_INSERT, KMOD_NONE, KeyAction::KEY, extendedKey(82)},
        {"Del", SDLK_DELETE, KMOD_NONE, KeyAction::KEY, extendedKey(83)},
        {"F1", SDLK_F1, KMOD_NONE, KeyAction::KEY, extendedKey(59)},
        {"F5", SDLK_F5, KMOD_NONE, KeyAction::KEY, extendedKey(63)},
        {"F10", SDLK_F10, KMOD_NONE, KeyAction::KEY, extendedKey(68)},
        {"F11", SDLK_F11, KMOD_NONE, KeyAction::KEY, extendedKey(133)},
        {"F12", SDLK_F12, KMOD_NONE, KeyAction::KEY, extendedKey(134)},
        {"Enter", SDLK_RETURN, KMOD_NONE, KeyAction::KEY, "\r"},
        {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, KeyAction::KEY, "\r"},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, KeyAction::KEY, "\b"},
        {"Tab", SDLK_TAB, KMOD_NONE, KeyAction::KEY, "\t"},
        {"Esc", SDLK_ESCAPE, KMOD_NONE, KeyAction::KEY, "\x1b"},
        {"keypad 8, Num Lock off", SDLK_KP_8, KMOD_NONE, KeyAction::KEY, extendedKey(72)},
        {"keypad 2, Num Lock off", SDLK_KP_2, KMOD_NONE, KeyAction::KEY, extendedKey(80)},
        {"keypad 7, Num Lock off", SDLK_KP_7, KMOD_NONE, KeyAction::KEY, extendedKey(71)},
        {"keypad 3, Num Lock off", SDLK_KP_3, KMOD_NONE, KeyAction::KEY, extendedKey(81)},
        {"keypad 0, Num Lock off", SDLK_KP_0, KMOD_NONE, KeyAction::KEY, extendedKey(82)},
        {"keypad point, Num Lock off", SDLK_KP_PERIOD, KMOD_NONE, KeyAction::KEY, extendedKey(83)},
        {"keypad 5, Num Lock off", SDLK_KP_5, KMOD_NONE, KeyAction::NONE, none},
        {"keypad 8, Num Lock on: the digit comes as text", SDLK_KP_8, KMOD_NUM, KeyAction::NONE, none},
        {"keypad +: comes as text", SDLK_KP_PLUS, KMOD_NUM, KeyAction::NONE, none},
        {"Alt+A", SDLK_a, KMOD_LALT, KeyAction::KEY, extendedKey(30)},
        {"Alt+Q", SDLK_q, KMOD_RALT, KeyAction::KEY, extendedKey(16)},
        {"Alt+M", SDLK_m, KMOD_LALT | KMOD_SHIFT, KeyAction::KEY, extendedKey(50)},
        {"Ctrl+A", SDLK_a, KMOD_LCTRL, KeyAction::KEY, "\x01"},
        {"Ctrl+Z", SDLK_z, KMOD_RCTRL, KeyAction::KEY, "\x1a"},
        {"AltGr+Q as Mode: the character comes as text", SDLK_q, KMOD_MODE, KeyAction::NONE, none},
        {"AltGr+Q as Ctrl+Alt: the character comes as text", SDLK_q, KMOD_LCTRL | KMOD_RALT, KeyAction::NONE, none},
        {"a letter: comes as text", SDLK_a, KMOD_NONE, KeyAction::NONE, none},
        {"a capital: comes as text", SDLK_w, KMOD_LSHIFT, KeyAction::NONE, none},
        {"a digit: comes as text", SDLK_2, KMOD_NONE, KeyAction::NONE, none},
        {"Space: comes as text", SDLK_SPACE, KMOD_NONE, KeyAction::NONE, none},
        {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, KeyAction::NONE, none},
        {"PrintScreen saves a picture", SDLK_PRINTSCREEN, KMOD_NONE, KeyAction::SAVE_PICTURE, none},
        {"Alt+Enter toggles full screen", SDLK_RETURN, KMOD_LALT, KeyAction::TOGGLE_FULL_SCREEN, none},
        {"Alt+keypad Enter toggles full screen", SDLK_KP_ENTER, KMOD_RALT, KeyAction::TOGGLE_FULL_SCREEN, none},
    };
    // clang-format on
    for (const KeyDownCase& c : cases) {
        // A new state for each row, since a key down with Alt or Ctrl leaves something behind that
        // affects later calls.
        WindowKeys keys;
        KeyPress press = keyDown(keys, c.sym, c.mod);
        EXPECT_EQ(press.action, c.action) << c.name;
        EXPECT_EQ(press.key, c.key) << c.name;
    }
}

// The input is UTF-8 and each key that comes out is one byte of code page 437: the two bytes of
// "ñ" become the single byte A4. A character without a key is left out and does not stop the rest,
// so "a€b" still gives a and b. The control character 7F gives no key either.
TEST(WindowKeys, TextBecomesCodePage437KeysOneACharacter) {
    const struct {
        const char* text;
        std::vector<std::string> keys;
    // clang-format off
    } cases[] = {
        {"2", {"2"}},
        {"w", {"w"}},
        {" ", {" "}},
        {"+", {"+"}},
        {"?", {"?"}},
        {"ñ", {"\xA4"}},
        {"é", {"\x82"}},
        {"Ü", {"\x9A"}},
        {"ab", {"a", "b"}},        // a composed or pasted text keeps its order
        {"€", {}},                 // code page 437 has no euro: no key rather than a false "?"
        {"a€b", {"a", "b"}},
        {"\x7f", {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // No key down comes before the text here, so nothing can be dropped as the copy of an Alt
        // or Ctrl letter.
        WindowKeys keys;
        EXPECT_EQ(textKeys(keys, c.text), c.keys) << c.text;
    }
}

// One WindowKeys serves the whole test, because what is checked is the state that keyDown leaves
// for the next textKeys.
TEST(WindowKeys, TheTextCopyOfAnAltOrCtrlLetterIsDroppedOnce) {
    WindowKeys keys;
    EXPECT_EQ(keyDown(keys, SDLK_x, KMOD_LALT).key, extendedKey(45));
    EXPECT_TRUE(textKeys(keys, "x").empty());
    // This press has no Alt, so the text after it is its own and must come through, although it is
    // the same letter that was dropped a moment ago.
    EXPECT_EQ(keyDown(keys, SDLK_x, KMOD_NONE).action, KeyAction::NONE);
    EXPECT_EQ(textKeys(keys, "x"), std::vector<std::string>{"x"});

    // Where the system sends no copy, the next key's own text is not lost.
    EXPECT_EQ(keyDown(keys, SDLK_c, KMOD_LCTRL).key, "\x03");
    // This key down has to end the drop still pending from Ctrl+C, for which no text came. If the
    // drop simply waited for the next text, it would swallow the d.
    EXPECT_EQ(keyDown(keys, SDLK_d, KMOD_NONE).action, KeyAction::NONE);
    EXPECT_EQ(textKeys(keys, "d"), std::vector<std::string>{"d"});
}

// One event of a sequence the window is given.
struct Step {
    // DOWN and REPEAT both go to keyDownChanges and differ only in the event's repeat flag.
    // FOCUS_LOST uses none of the other fields.
    enum Kind { DOWN, REPEAT, UP, TEXT, FOCUS_LOST } kind;
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode sym = SDLK_UNKNOWN;
    // The modifiers as this one event reports them. run does not work them out from earlier Shift
    // or Alt steps, so a sequence that lets Shift go must itself leave KMOD_LSHIFT out of the
    // steps that follow.
    uint16_t mod = KMOD_NONE;
    // UTF-8, read for TEXT steps only.
    const char* text = "";
};
Step down(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE) { return {Step::DOWN, scancode, sym, mod}; }
Step again(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
    return {Step::REPEAT, scancode, sym, mod};
}
Step up(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE) { return {Step::UP, scancode, sym, mod}; }
Step text(const char* utf8) { return {Step::TEXT, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, KMOD_NONE, utf8}; }
Step focusLost() { return {Step::FOCUS_LOST}; }

KeyChange press(std::string key) { return {KeyChange::PRESS, std::move(key)}; }
// The key is the text that was pressed, not what the same key would give by now: a W pressed with
// Shift is released as "W" even when Shift went up first.
KeyChange release(std::string key) { return {KeyChange::RELEASE, std::move(key)}; }
// For a character that no key holds: it goes in once and no release follows it.
KeyChange type(std::string key) { return {KeyChange::TYPE, std::move(key)}; }

// Plays the steps in order against one WindowKeys and joins the changes into one list. The list
// does not tell which step gave which change, so a case checks their order and number, not their
// moment.
std::vector<KeyChange> run(const std::vector<Step>& steps) {
    WindowKeys keys;
    std::vector<KeyChange> out;
    for (const Step& step : steps) {
        // Zeroed first, so a field that no step sets has the same value in each event.
        SDL_KeyboardEvent event{};
        event.keysym.scancode = step.scancode;
        event.keysym.sym = step.sym;
        event.keysym.mod = step.mod;
        event.repeat = step.kind == Step::REPEAT;
        std::vector<KeyChange> changes;
        switch (step.kind) {
            case Step::DOWN:
            case Step::REPEAT: changes = keyDownChanges(keys, event); break;
            case Step::UP: changes = keyUpChanges(keys, event); break;
            case Step::TEXT: changes = textChanges(keys, step.text); break;
            // Adds nothing to the result. The effect shows in the later steps, whose repeats and
            // releases must then give nothing.
            case Step::FOCUS_LOST: forgetHeldKeys(keys); break;
        }
        out.insert(out.end(), changes.begin(), changes.end());
    }
    return out;
}

// Turns changes into one readable line, so that a failed case prints both sequences in full.
// Printable characters stand as they are and other bytes become their decimal code: a press of "x"
// gives "press x", and a press of the byte 82 hex gives "press \130;". A space is written as a
// code too, \32;, as it would not be seen otherwise.
std::string describe(const std::vector<KeyChange>& changes) {
    // Indexed by KeyChange's what, so the names must stay in the order of its values, and a value
    // added there needs a name here.
    static const char* const names[] = {"press", "release", "type", "picture", "full screen"};
    std::string out;
    for (const KeyChange& c : changes) {
        out += out.empty() ? "" : ", ";
        out += names[c.what];
        if (!c.key.empty()) out += ' ';
        // Unsigned, because code page 437 uses bytes above 127; as a signed char the byte 82 hex
        // would print as -126 instead of 130.
        for (unsigned char ch : c.key)
            out += ch > 32 && ch < 127 ? std::string(1, char(ch)) : "\\" + std::to_string(ch) + ";";
    }
    return out;
}

// The rules for held keys: a press is reported once, however many repeats follow, and its release
// carries the same key text. Keys that give their text at once are pressed by the key down,
// character keys by the text event after it. A text that no single key can hold is typed instead:
// one of two characters, one with no key down before it, or one that arrives after its key went
// up, where no release would come to end a press.
TEST(WindowKeys, KeyEventsBecomeThePressesAndReleasesOfHeldKeys) {
    constexpr auto R = SDL_SCANCODE_RIGHT, L = SDL_SCANCODE_LEFT, X = SDL_SCANCODE_X, W = SDL_SCANCODE_W;
    constexpr auto KP4 = SDL_SCANCODE_KP_4, KP8 = SDL_SCANCODE_KP_8, SHIFT = SDL_SCANCODE_LSHIFT;
    // The arrow and the keypad's 4 without Num Lock both give the left text. With both down, each
    // reports a press, but the first to go up gives nothing and only the second gives the release.
    const std::string right = extendedKey(77), left = extendedKey(75);
    const struct {
        const char* name;
        std::vector<Step> steps;
        // The changes of the whole sequence. For the dead key, the apostrophe gives nothing down
        // or up, the E's key down gives nothing yet, the text "é" gives the press of 82 hex, and
        // the E going up gives its release.
        std::vector<KeyChange> changes;
    // clang-format off
    } cases[] = {
        {"an arrow held: SDL's repeats give nothing",
         {down(R, SDLK_RIGHT), again(R, SDLK_RIGHT), again(R, SDLK_RIGHT), up(R, SDLK_RIGHT)},
         {press(right), release(right)}},
        {"a letter held: its text is the press, the texts of its repeats give nothing",
         {down(X, SDLK_x), text("x"), again(X, SDLK_x), text("x"), again(X, SDLK_x), text("x"), up(X, SDLK_x)},
         {press("x"), release("x")}},
        {"two players hold their keys at once",
         {down(R, SDLK_RIGHT), down(X, SDLK_x), text("x"), again(X, SDLK_x), text("x"), up(R, SDLK_RIGHT),
          up(X, SDLK_x)},
         {press(right), press("x"), release(right), release("x")}},
        {"pressed twice",
         {down(X, SDLK_x), text("x"), up(X, SDLK_x), down(X, SDLK_x), text("x"), up(X, SDLK_x)},
         {press("x"), release("x"), press("x"), release("x")}},
        {"Shift let go first: the release is of the capital",
         {down(SHIFT, SDLK_LSHIFT, KMOD_LSHIFT), down(W, SDLK_w, KMOD_LSHIFT), text("W"), up(SHIFT, SDLK_LSHIFT),
          again(W, SDLK_w), text("w"), up(W, SDLK_w)},
         {press("W"), release("W")}},
        {"a keypad digit with Num Lock on, Num Lock turned off while it is held",
         {down(KP8, SDLK_KP_8, KMOD_NUM), text("8"), down(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_NUM),
          up(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR), again(KP8, SDLK_KP_8), up(KP8, SDLK_KP_8)},
         {press("8"), release("8")}},
        {"the keypad's arrow with Num Lock off",
         {down(KP4, SDLK_KP_4), again(KP4, SDLK_KP_4), up(KP4, SDLK_KP_4)},
         {press(left), release(left)}},
        {"the arrow and the keypad's arrow: let go when both are",
         {down(L, SDLK_LEFT), down(KP4, SDLK_KP_4), up(L, SDLK_LEFT), up(KP4, SDLK_KP_4)},
         {press(left), press(left), release(left)}},
        {"Alt+letter: the extended key, its text copies dropped",
         {down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), down(X, SDLK_x, KMOD_LALT), text("x"),
          again(X, SDLK_x, KMOD_LALT), text("x"), up(SDL_SCANCODE_LALT, SDLK_LALT), up(X, SDLK_x)},
         {press(extendedKey(45)), release(extendedKey(45))}},
        {"Ctrl+letter", {down(X, SDLK_x, KMOD_LCTRL), up(X, SDLK_x)}, {press("\x18"), release("\x18")}},
        {"a dead key and its letter: the composed character is held by the letter",
         {down(SDL_SCANCODE_APOSTROPHE, SDLK_UNKNOWN), up(SDL_SCANCODE_APOSTROPHE, SDLK_UNKNOWN),
          down(SDL_SCANCODE_E, SDLK_e), text("é"), up(SDL_SCANCODE_E, SDLK_e)},
         {press("\x82"), release("\x82")}},
        {"a composition of two characters goes in once",
         {down(SDL_SCANCODE_B, SDLK_b), text("^b"), up(SDL_SCANCODE_B, SDLK_b)},
         {type("^"), type("b")}},
        {"text with no key down before it (an input method, a paste)",
         {text("ab"), text("q")},
         {type("a"), type("b"), type("q")}},
        {"text that comes after its key was let go",
         {down(SDL_SCANCODE_Q, SDLK_q), up(SDL_SCANCODE_Q, SDLK_q), text("q")},
         {type("q")}},
        {"a character code page 437 lacks holds nothing",
         {down(SDL_SCANCODE_E, SDLK_e, KMOD_MODE), text("€"), up(SDL_SCANCODE_E, SDLK_e)},
         {}},
        {"a modifier alone, and a key held from before the window had the focus",
         {down(SHIFT, SDLK_LSHIFT, KMOD_LSHIFT), up(SHIFT, SDLK_LSHIFT), again(R, SDLK_RIGHT), again(X, SDLK_x),
          text("x"), up(R, SDLK_RIGHT), up(X, SDLK_x)},
         {}},
        {"the focus lost: nothing held any more, its releases give nothing",
         {down(R, SDLK_RIGHT), down(X, SDLK_x), text("x"), focusLost(), again(X, SDLK_x), text("x"),
          up(X, SDLK_x), up(R, SDLK_RIGHT)},
         {press(right), press("x")}},
        {"PrintScreen and Alt+Enter once, however long held",
         {down(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN), again(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN),
          up(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN), down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT),
          again(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), up(SDL_SCANCODE_RETURN, SDLK_RETURN)},
         {{KeyChange::SAVE_PICTURE, ""}, {KeyChange::TOGGLE_FULL_SCREEN, ""}}},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(describe(run(c.steps)), describe(c.changes)) << c.name;
}

}  // namespace
}  // namespace zandrovia

#else

// Keeps the WindowKeys suite present in a build without SDL2, where it is reported as skipped and
// does not just vanish.
TEST(WindowKeys, NeedsSdl2) { GTEST_SKIP() << "built without SDL2"; }

#endif
