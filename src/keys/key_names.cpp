// SPDX-License-Identifier: GPL-2.0-or-later
// Key names: Enter, Backspace, Tab, Space and the keys that give no character.
#include "keys/key_names.h"

#include "console/console.h"
#include "display/screen_text.h"

namespace zandrovia {

namespace {

struct KeyNameRow {
    std::string text;       // the upper-cased key text
    Wording name;
};

// F12 appears twice: a captured key is upper-cased, which turns its scan code 134 ("å")
// into 143 ("Å").
// clang-format off
const KeyNameRow KEY_NAMES[] = {
    {"\r", {"Enter", "Enter"}},
    {"\b", {"Backspace", "Backspace"}},
    {"\t", {"Tab", "Tab"}},
    {extendedKey(SCAN_UP), {"Up", "Arriba"}},
    {extendedKey(SCAN_DOWN), {"Down", "Abajo"}},
    {extendedKey(SCAN_LEFT), {"Left", "Izquierda"}},
    {extendedKey(SCAN_RIGHT), {"Right", "Derecha"}},
    {extendedKey(SCAN_INS), {"Insert", "Insert"}},
    {extendedKey(SCAN_DEL), {"Delete", "Delete"}},
    {extendedKey(SCAN_HOME), {"Home", "Inicio"}},
    {extendedKey(SCAN_END), {"End", "Fin"}},
    {extendedKey(SCAN_PGUP), {"Page Up", "Re Pág."}},
    {extendedKey(SCAN_PGDN), {"Page Down", "Av Pág."}},
    {extendedKey(SCAN_F1), {"F1", "F1"}},
    {extendedKey(SCAN_F1 + 1), {"F2", "F2"}},
    {extendedKey(SCAN_F1 + 2), {"F3", "F3"}},
    {extendedKey(SCAN_F1 + 3), {"F4", "F4"}},
    {extendedKey(SCAN_F1 + 4), {"F5", "F5"}},
    {extendedKey(SCAN_F1 + 5), {"F6", "F6"}},
    {extendedKey(SCAN_F1 + 6), {"F7", "F7"}},
    {extendedKey(SCAN_F1 + 7), {"F8", "F8"}},
    {extendedKey(SCAN_F1 + 8), {"F9", "F9"}},
    {extendedKey(SCAN_F1 + 9), {"F10", "F10"}},
    {extendedKey(SCAN_F11), {"F11", "F11"}},
    {extendedKey(SCAN_F12), {"F12", "F12"}},
    {extendedKey(143), {"F12", "F12"}},
    {" ", {"Spacebar", "Barra"}},
};
// clang-format on

}  // namespace

std::string keyName(std::string_view keyText) {
    for (const KeyNameRow& row : KEY_NAMES)
        if (keyText == row.text) return inLanguage(row.name);
    return std::string(keyText);
}

}  // namespace zandrovia
