#include "support/test_console.h"

namespace zandrovia {

namespace {

TestConsole* current = nullptr;
double virtualTime = 0;
double clockStart = 43200;

bool testOpen() { return true; }
double testNow() { return virtualTime; }
void testWait(double until) {
    if (until > virtualTime) virtualTime = until;
}
void testSound(const Note& note) {
    if (current) current->notes.push_back(note);
}
double testTimeOfDay() { return clockStart + virtualTime; }
int testClose(int status) { return status; }

const Backend testBackend = {"test", testOpen, nullptr, testWait, testNow, testSound, testTimeOfDay, testClose,
                             nullptr, 0.001};

// The same, with a display that the core presents on its clock.
void testPresent(const ScreenModel& display) {
    if (current && current->onPresent) current->onPresent(display);
}
const Backend shownBackend = {"test-shown", testOpen, testPresent, testWait, testNow, testSound, testTimeOfDay,
                              testClose, nullptr, 0.001};

}  // namespace

TestConsole::TestConsole(double clock) {
    current = this;
    virtualTime = 0;
    clockStart = clock;
    backend = &testBackend;
    options = Options{};
    resetScreenModel();
    resetMusic();
    resetWaiting();
    clearKeyBuffer();
    musicLog = &music;
}

TestConsole::~TestConsole() {
    musicLog = nullptr;
    current = nullptr;
}

void TestConsole::showDisplay(std::function<void(const ScreenModel&)> present) {
    onPresent = std::move(present);
    backend = &shownBackend;
    resetScreenModel();
    resetWaiting();
}

double TestConsole::time() const { return virtualTime; }
void TestConsole::setTime(double seconds) { virtualTime = seconds; }
std::string TestConsole::row(int r) const { return screenRowText(r); }
std::string TestConsole::colours(int r) const { return screenRowColours(r); }

std::string TestConsole::text(int r, int column, int length) const {
    std::string codes;
    for (int c = column; c < column + length && c <= screen.width; ++c) codes += char(screen.cells[r - 1][c - 1].code);
    return utf8(codes);
}

}  // namespace zandrovia
