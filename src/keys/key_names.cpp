// Key names: Enter, Backspace, Tab, Space and the keys that give no character.
#include "keys/key_names.h"

#include "console/console.h"
#include "match/world.h"

namespace zandrovia {

namespace {

struct KeyNameRow {
    std::string text;       // the upper-cased key text
    const char* spanish;    // UTF-8; shown through code page 437
    const char* english;
};

// F12 appears twice: a captured key is upper-cased, which turns its scan code 134 ("å")
// into 143 ("Å").
const KeyNameRow KEY_NAMES[] = {
    {"\r", "Enter", "Enter"},
    {"\b", "Backspace", "Backspace"},
    {"\t", "Tab", "Tab"},
    {extendedKey(SCAN_UP), "Arriba", "Up"},
    {extendedKey(SCAN_DOWN), "Abajo", "Down"},
    {extendedKey(SCAN_LEFT), "Izquierda", "Left"},
    {extendedKey(SCAN_RIGHT), "Derecha", "Right"},
    {extendedKey(SCAN_INS), "Insert", "Insert"},
    {extendedKey(SCAN_DEL), "Delete", "Delete"},
    {extendedKey(SCAN_HOME), "Inicio", "Home"},
    {extendedKey(SCAN_END), "Fin", "End"},
    {extendedKey(SCAN_PGUP), "Re Pág.", "Page Up"},
    {extendedKey(SCAN_PGDN), "Av Pág.", "Page Down"},
    {extendedKey(SCAN_F1), "F1", "F1"},
    {extendedKey(SCAN_F1 + 1), "F2", "F2"},
    {extendedKey(SCAN_F1 + 2), "F3", "F3"},
    {extendedKey(SCAN_F1 + 3), "F4", "F4"},
    {extendedKey(SCAN_F1 + 4), "F5", "F5"},
    {extendedKey(SCAN_F1 + 5), "F6", "F6"},
    {extendedKey(SCAN_F1 + 6), "F7", "F7"},
    {extendedKey(SCAN_F1 + 7), "F8", "F8"},
    {extendedKey(SCAN_F1 + 8), "F9", "F9"},
    {extendedKey(SCAN_F1 + 9), "F10", "F10"},
    {extendedKey(SCAN_F11), "F11", "F11"},
    {extendedKey(SCAN_F12), "F12", "F12"},
    {extendedKey(143), "F12", "F12"},
    {" ", "Barra", "Spacebar"},
};

}  // namespace

std::string keyName(std::string_view keyText) {
    for (const KeyNameRow& row : KEY_NAMES)
        if (keyText == row.text) return cp437(language == 2 ? row.spanish : row.english);
    return std::string(keyText);
}

}  // namespace zandrovia
