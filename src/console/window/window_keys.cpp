// SPDX-License-Identifier: GPL-2.0-or-later
// SDL key and text events to key texts, and to held keys.
#ifdef ZANDROVIA_HAVE_SDL2

#include "console/window/window_keys.h"

#include "console/core/core.h"

#include <algorithm>

namespace zandrovia {

namespace {

struct Extended {
    SDL_Keycode sym;
    int scan;
};

// Editing keys, and the keypad's when Num Lock is off.
// clang-format off
constexpr Extended EXTENDED[] = {
    {SDLK_UP, SCAN_UP},         {SDLK_DOWN, SCAN_DOWN},       {SDLK_LEFT, SCAN_LEFT},
    {SDLK_RIGHT, SCAN_RIGHT},   {SDLK_HOME, SCAN_HOME},       {SDLK_END, SCAN_END},
    {SDLK_PAGEUP, SCAN_PGUP},   {SDLK_PAGEDOWN, SCAN_PGDN},   {SDLK_INSERT, SCAN_INS},
    {SDLK_DELETE, SCAN_DEL},    {SDLK_F11, SCAN_F11},         {SDLK_F12, SCAN_F12},
};
// clang-format on
// clang-format off
constexpr Extended KEYPAD[] = {
    {SDLK_KP_8, SCAN_UP},       {SDLK_KP_2, SCAN_DOWN},       {SDLK_KP_4, SCAN_LEFT},
    {SDLK_KP_6, SCAN_RIGHT},    {SDLK_KP_7, SCAN_HOME},       {SDLK_KP_1, SCAN_END},
    {SDLK_KP_9, SCAN_PGUP},     {SDLK_KP_3, SCAN_PGDN},       {SDLK_KP_0, SCAN_INS},
    {SDLK_KP_PERIOD, SCAN_DEL},
};
// clang-format on

KeyPress key(std::string text) { return {KeyAction::KEY, std::move(text)}; }

// Lets go of the physical key; its text is released unless another held key gave it too
// (the arrow and the keypad's arrow with Num Lock off).
void letGo(WindowKeys& keys, SDL_Scancode scancode, std::vector<KeyChange>& out) {
    auto held = std::find_if(keys.held.begin(), keys.held.end(),
                             [&](const HeldWindowKey& k) { return k.scancode == scancode; });
    if (held == keys.held.end()) return;
    std::string text = std::move(held->key);
    keys.held.erase(held);
    if (std::none_of(keys.held.begin(), keys.held.end(), [&](const HeldWindowKey& k) { return k.key == text; }))
        out.push_back({KeyChange::RELEASE, std::move(text)});
}

void hold(WindowKeys& keys, SDL_Scancode scancode, const std::string& text, std::vector<KeyChange>& out) {
    letGo(keys, scancode, out);  // a press of a key held already (no release came in between)
    keys.held.push_back({scancode, text});
    out.push_back({KeyChange::PRESS, text});
}

bool isHeld(const WindowKeys& keys, SDL_Scancode scancode) {
    return std::any_of(keys.held.begin(), keys.held.end(),
                       [&](const HeldWindowKey& k) { return k.scancode == scancode; });
}

}  // namespace

KeyPress keyDown(WindowKeys& keys, SDL_Keycode sym, uint16_t mod) {
    keys.swallowText = false;
    // AltGr arrives as Mode, or on some systems as Ctrl+Alt: either makes a character.
    const bool altGr = (mod & KMOD_MODE) || ((mod & KMOD_CTRL) && (mod & KMOD_ALT));
    const bool alt = (mod & KMOD_ALT) && !altGr;
    const bool ctrl = (mod & KMOD_CTRL) && !altGr;

    if (sym == SDLK_PRINTSCREEN) return {KeyAction::SAVE_PICTURE, ""};
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)
        return alt ? KeyPress{KeyAction::TOGGLE_FULL_SCREEN, ""} : key(std::string(1, KEY_ENTER));
    if (sym == SDLK_BACKSPACE) return key(std::string(1, KEY_BACKSPACE));
    if (sym == SDLK_TAB) return key(std::string(1, KEY_TAB));
    if (sym == SDLK_ESCAPE) return key(std::string(1, KEY_ESC));
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return key(extendedKey(SCAN_F1 + int(sym - SDLK_F1)));
    for (const Extended& e : EXTENDED)
        if (sym == e.sym) return key(extendedKey(e.scan));
    if (!(mod & KMOD_NUM))
        for (const Extended& e : KEYPAD)
            if (sym == e.sym) return key(extendedKey(e.scan));
    if (sym >= SDLK_a && sym <= SDLK_z && (alt || ctrl)) {
        keys.swallowText = true;  // some systems still send the plain letter as text
        if (alt) return key(extendedKey(letterScanCode(char(sym))));
        return key(std::string(1, char(sym - SDLK_a + 1)));  // Ctrl+A is code 1, as in a raw terminal
    }
    return {};
}

std::vector<std::string> textKeys(WindowKeys& keys, const char* utf8Text) {
    std::vector<std::string> out;
    if (keys.swallowText) {
        keys.swallowText = false;
        return out;
    }
    std::string_view text(utf8Text);
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        unsigned char lead = text[i];
        if (lead >= 0xF0) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC0) length = 2;
        std::string_view one = text.substr(i, length);
        i += length;
        std::string code = cp437(one);
        if (code.size() != 1 || (unsigned char)code[0] < 32 || code[0] == 127) continue;
        if (code == "?" && one != "?") continue;  // no such character in code page 437
        out.push_back(code);
    }
    return out;
}

std::vector<KeyChange> keyDownChanges(WindowKeys& keys, const SDL_KeyboardEvent& event) {
    const KeyPress press = keyDown(keys, event.keysym.sym, event.keysym.mod);
    keys.textOf = event.keysym.scancode;
    keys.textOfRepeat = event.repeat != 0;
    std::vector<KeyChange> out;
    if (event.repeat) return out;  // the core repeats the key itself
    switch (press.action) {
        case KeyAction::KEY: hold(keys, event.keysym.scancode, press.key, out); break;
        case KeyAction::SAVE_PICTURE: out.push_back({KeyChange::SAVE_PICTURE, ""}); break;
        case KeyAction::TOGGLE_FULL_SCREEN: out.push_back({KeyChange::TOGGLE_FULL_SCREEN, ""}); break;
        case KeyAction::NONE: break;
    }
    return out;
}

// A single character right after its key went down is that key's press; the text of a
// repeat is dropped like the repeat, and anything else (a composition of several
// characters, text with no key down before it) goes in once.
std::vector<KeyChange> textChanges(WindowKeys& keys, const char* utf8Text) {
    const std::vector<std::string> texts = textKeys(keys, utf8Text);
    const SDL_Scancode scancode = keys.textOf;
    const bool repeat = keys.textOfRepeat;
    keys.textOf = SDL_SCANCODE_UNKNOWN;
    std::vector<KeyChange> out;
    if (scancode != SDL_SCANCODE_UNKNOWN && repeat) return out;
    if (scancode != SDL_SCANCODE_UNKNOWN && texts.size() == 1 && !isHeld(keys, scancode)) {
        hold(keys, scancode, texts[0], out);
        return out;
    }
    for (const std::string& text : texts) out.push_back({KeyChange::TYPE, text});
    return out;
}

std::vector<KeyChange> keyUpChanges(WindowKeys& keys, const SDL_KeyboardEvent& event) {
    if (keys.textOf == event.keysym.scancode) keys.textOf = SDL_SCANCODE_UNKNOWN;
    std::vector<KeyChange> out;
    letGo(keys, event.keysym.scancode, out);
    return out;
}

void forgetHeldKeys(WindowKeys& keys) {
    keys.held.clear();
    keys.textOf = SDL_SCANCODE_UNKNOWN;
    keys.textOfRepeat = false;
}

}  // namespace zandrovia

#endif
