#include "support/test_console.h"

#include "console/core/key_repeat.h"
#include "console/headless/virtual_clock.h"

namespace zandrovia {

TestConsole::TestConsole(double clock) {
    startVirtualClock(clock);
    virtualClock.notes = &notes;
    backend = &virtualClockBackend;
    options = Options{};
    resetScreenModel();
    resetMusic();
    clearKeyBuffer();
    resetKeyRepeat();
    keyRepeat = KeyRepeatSettings{};
    musicLog = &music;
}

TestConsole::~TestConsole() {
    musicLog = nullptr;
    virtualClock.notes = nullptr;
}

double TestConsole::time() const { return virtualClock.now; }
void TestConsole::setTime(double seconds) { virtualClock.now = seconds; }
std::string TestConsole::row(int r) const { return screenRowText(r); }
std::string TestConsole::colours(int r) const { return screenRowColours(r); }
std::string TestConsole::text(int r, int column, int length) const { return screenText(r, column, length); }

std::string screenText(int row, int column, int length) {
    std::string codes;
    for (int c = column; c < column + length && c <= screen.width; ++c) codes += char(screen.cells[row - 1][c - 1].code);
    return utf8(codes);
}

bool screenShows(const std::string& text) {
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        if (screenRowText(row).find(text) != std::string::npos) return true;
    return false;
}

}  // namespace zandrovia
