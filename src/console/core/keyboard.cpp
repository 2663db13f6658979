// The keyboard buffer: key texts in the order pressed, taken one per pollKey.
#include "console/core/core.h"

namespace zandrovia {

namespace {

std::deque<std::string> keyBuffer;
int emptyPolls = 0;

std::string takeKey() {
    std::string key = std::move(keyBuffer.front());
    keyBuffer.pop_front();
    emptyPolls = 0;
    return key;
}

}  // namespace

// A full buffer drops the key, as the PC's keyboard did: a flood of input (a paste,
// a key held for long) can never queue more than a few passes' worth of keys.
bool pushKey(const std::string& keyText) {
    if (keyText.empty() || keyBufferFull()) return false;
    keyBuffer.push_back(keyText);
    return true;
}

bool keyBufferFull() { return keyBuffer.size() >= KEY_BUFFER_KEYS; }

void clearKeyBuffer() { keyBuffer.clear(); }

std::size_t keysWaiting() { return keyBuffer.size(); }

void noteBusy() { emptyPolls = 0; }

int letterScanCode(char letter) {
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int firstScan[] = {16, 30, 44};
    char upper = (letter >= 'a' && letter <= 'z') ? char(letter - 32) : letter;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (rows[r][i] == upper) return firstScan[r] + i;
    return 0;
}

// A screen that polls in a loop with nothing else to do lets the backend wait for
// input briefly from its second empty poll on, so that it does not spin.
std::string pollKey() {
    backend->present();
    backend->pump();
    if (!keyBuffer.empty()) return takeKey();
    if (++emptyPolls > 1) {
        backend->idle();
        if (!keyBuffer.empty()) return takeKey();
    }
    return std::string();
}

}  // namespace zandrovia
