// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/test_console.h"

#include "console/core/key_repeat.h"
#include "console/headless/virtual_clock.h"

namespace zandrovia {

namespace {
TestConsole* current = nullptr;  // the console whose display a shown backend reports to
}  // namespace

// Puts the process-wide console state back to its start and hands out the addresses of notes and
// music. Those pointers are why the object cannot be copied and why the destructor clears them.
TestConsole::TestConsole(double clock) {
    current = this;
    startVirtualClock(clock);
    virtualClock.notes = &notes;
    backend = &virtualClockBackend;
    options = Options{};
    resetScreenModel();
    resetMusic();
    resetWaiting();
    clearKeyBuffer();
    resetKeyRepeat();
    keyRepeat = KeyRepeatSettings{};
    musicLog = &music;
}

TestConsole::~TestConsole() {
    musicLog = nullptr;
    virtualClock.notes = nullptr;
    virtualClock.present = nullptr;
    current = nullptr;
}

double TestConsole::time() const { return virtualClock.now; }
void TestConsole::setTime(double seconds) { virtualClock.now = seconds; }

// Call this before the program draws, since the screen model is reset once the backend has
// changed. The callback goes through current, so it does nothing after the console is gone.
void TestConsole::showDisplay(std::function<void(const ScreenModel&)> present) {
    onPresent = std::move(present);
    virtualClock.present = [](const ScreenModel& display) {
        if (current && current->onPresent) current->onPresent(display);
    };
    backend = &virtualClockShownBackend;
    resetScreenModel();
    resetWaiting();
}
std::string TestConsole::row(int r) const { return screenRowText(r); }
std::string TestConsole::colours(int r) const { return screenRowColours(r); }
std::string TestConsole::text(int r, int column, int length) const { return screenText(r, column, length); }

// Rows and columns count from 1 and length counts cells, not bytes. Cells past the right edge are
// dropped: column 79 with length 4 gives two cells on an 80-column screen.
std::string screenText(int row, int column, int length) {
    std::string codes;
    for (int c = column; c < column + length && c <= screen.width; ++c)
        codes += char(screen.cells[row - 1][c - 1].code);
    return utf8(codes);
}

// Searches row by row, so text that wraps onto the next row is not found.
bool screenShows(const std::string& text) {
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        if (screenRowText(row).find(text) != std::string::npos) return true;
    return false;
}

}  // namespace zandrovia
