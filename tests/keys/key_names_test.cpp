// SPDX-License-Identifier: GPL-2.0-or-later
#include "keys/key_names.h"

#include "match/state.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

struct NamedKey {
    std::string text;
    const char* spanish;    // UTF-8
    const char* english;
};

// clang-format off
const NamedKey NAMED_KEYS[] = {
    {"\r", "Enter", "Enter"},
    {"\b", "Backspace", "Backspace"},
    {"\t", "Tab", "Tab"},
    {extendedKey(72), "Arriba", "Up"},
    {extendedKey(80), "Abajo", "Down"},
    {extendedKey(75), "Izquierda", "Left"},
    {extendedKey(77), "Derecha", "Right"},
    {extendedKey(82), "Insert", "Insert"},
    {extendedKey(83), "Delete", "Delete"},
    {extendedKey(71), "Inicio", "Home"},
    {extendedKey(79), "Fin", "End"},
    {extendedKey(73), "Re Pág.", "Page Up"},
    {extendedKey(81), "Av Pág.", "Page Down"},
    {extendedKey(59), "F1", "F1"},
    {extendedKey(60), "F2", "F2"},
    {extendedKey(61), "F3", "F3"},
    {extendedKey(62), "F4", "F4"},
    {extendedKey(63), "F5", "F5"},
    {extendedKey(64), "F6", "F6"},
    {extendedKey(65), "F7", "F7"},
    {extendedKey(66), "F8", "F8"},
    {extendedKey(67), "F9", "F9"},
    {extendedKey(68), "F10", "F10"},
    {extendedKey(133), "F11", "F11"},
    {extendedKey(134), "F12", "F12"},
    {extendedKey(143), "F12", "F12"},   // F12 as a capture stores it, upper-cased
    {" ", "Barra", "Spacebar"},
};
// clang-format on

class KeyNames : public ::testing::Test {
protected:
    void TearDown() override { resetRunState(); }
};

TEST_F(KeyNames, NamesEveryKeyOfTheTableInBothLanguages) {
    for (const NamedKey& key : NAMED_KEYS) {
        language = 2;
        EXPECT_EQ(utf8(keyName(key.text)), key.spanish) << int((unsigned char)key.text.back());
        language = 1;
        EXPECT_EQ(utf8(keyName(key.text)), key.english) << int((unsigned char)key.text.back());
        EXPECT_LE(keyName(key.text).size(), 10u);  // the configuration screen's name field
    }
}

TEST_F(KeyNames, GivesAnyOtherKeyTextUnchanged) {
    // A letter "H" is not the Up arrow (code 0 + "H"); Alt+A (scan 30), code 0 + 115
    // before upper-casing, Ctrl+A and Esc are not named either.
    const std::string others[] = {
        "H", "+", "8", "\x8f", extendedKey(30), extendedKey(115), "\x01", "\x1b", std::string(1, '\0'), "", "\r\r"};
    for (int lang : {1, 2}) {
        language = int16_t(lang);
        for (const std::string& text : others) EXPECT_EQ(keyName(text), text) << lang;
    }
}

TEST_F(KeyNames, UnnamedControlCodesShowAsTheirGlyphs) {
    TestConsole console;
    language = 1;
    locate(1, 1);
    writeText(keyName(extendedKey(30)));  // Alt+A: a blank cell, then scan code 30
    writeText(keyName("\x01"));           // Ctrl+A
    EXPECT_EQ(console.text(1, 1, 3), " ▲☺");
}

}  // namespace
}  // namespace zandrovia
