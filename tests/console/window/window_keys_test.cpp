#include "console/core/core.h"

#include <gtest/gtest.h>

#ifdef ZANDROVIA_HAVE_SDL2

#include "console/window/window_keys.h"

namespace zandrovia {
namespace {

struct KeyDownCase {
    const char* name;
    SDL_Keycode sym;
    uint16_t mod;
    KeyAction action;
    std::string key;
};

TEST(WindowKeys, KeyEventsGiveTheKeyTextsOfTheTerminal) {
    const std::string none;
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
    for (const KeyDownCase& c : cases) {
        WindowKeys keys;
        KeyPress press = keyDown(keys, c.sym, c.mod);
        EXPECT_EQ(press.action, c.action) << c.name;
        EXPECT_EQ(press.key, c.key) << c.name;
    }
}

TEST(WindowKeys, TextBecomesCodePage437KeysOneACharacter) {
    const struct {
        const char* text;
        std::vector<std::string> keys;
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
    for (const auto& c : cases) {
        WindowKeys keys;
        EXPECT_EQ(textKeys(keys, c.text), c.keys) << c.text;
    }
}

TEST(WindowKeys, TheTextCopyOfAnAltOrCtrlLetterIsDroppedOnce) {
    WindowKeys keys;
    EXPECT_EQ(keyDown(keys, SDLK_x, KMOD_LALT).key, extendedKey(45));
    EXPECT_TRUE(textKeys(keys, "x").empty());
    EXPECT_EQ(keyDown(keys, SDLK_x, KMOD_NONE).action, KeyAction::NONE);
    EXPECT_EQ(textKeys(keys, "x"), std::vector<std::string>{"x"});

    // Where the system sends no copy, the next key's own text is not lost.
    EXPECT_EQ(keyDown(keys, SDLK_c, KMOD_LCTRL).key, "\x03");
    EXPECT_EQ(keyDown(keys, SDLK_d, KMOD_NONE).action, KeyAction::NONE);
    EXPECT_EQ(textKeys(keys, "d"), std::vector<std::string>{"d"});
}

}  // namespace
}  // namespace zandrovia

#else

TEST(WindowKeys, NeedsSdl2) { GTEST_SKIP() << "built without SDL2"; }

#endif
