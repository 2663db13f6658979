#include "support/test_console.h"

namespace zandrovia {

namespace {

TestConsole* current = nullptr;
double virtualTime = 0;
double clockStart = 43200;

bool testOpen() { return true; }
void testNothing() {}
void testIdle() { virtualTime += 0.001; }
double testNow() { return virtualTime; }
void testWaitUntil(double t) {
    if (t > virtualTime) virtualTime = t;
}
void testSound(const Note& note) {
    if (current) current->notes.push_back(note);
}
double testTimeOfDay() { return clockStart + virtualTime; }
int testClose(int status) { return status; }

const Backend testBackend = {"test", testOpen, testNothing, testNothing, testIdle, testNow,
                             testWaitUntil, testSound, testTimeOfDay, testClose};

}  // namespace

TestConsole::TestConsole(double clock) {
    current = this;
    virtualTime = 0;
    clockStart = clock;
    backend = &testBackend;
    options = Options{};
    resetScreenModel();
    resetMusic();
    clearKeyBuffer();
    musicLog = &music;
}

TestConsole::~TestConsole() {
    musicLog = nullptr;
    current = nullptr;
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
