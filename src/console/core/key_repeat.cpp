// SPDX-License-Identifier: GPL-2.0-or-later
// Held keys and their repeats, on the backend's clock.
#include "console/core/key_repeat.h"

#include "console/core/core.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zandrovia {

KeyRepeatSettings keyRepeat;

namespace {

struct HeldKey {
    std::string text;
    double nextRepeat;              // backend time of its next entry into the buffer
    bool repeats;                   // classic: false for all but the key pressed last
};

std::vector<HeldKey> held;          // in the order pressed

double interval() { return 1.0 / keyRepeat.rate; }

std::vector<HeldKey>::iterator find(const std::string& keyText) {
    return std::find_if(held.begin(), held.end(), [&](const HeldKey& key) { return key.text == keyText; });
}

}  // namespace

void repeatKeys(double now) {
    for (;;) {
        HeldKey* due = nullptr;
        for (HeldKey& key : held)
            if (key.repeats && key.nextRepeat <= now && (!due || key.nextRepeat < due->nextRepeat)) due = &key;
        if (!due) return;
        if (keyBufferFull()) {
            // Repeats that find the buffer full are lost, as on the PC: move every
            // schedule past now at once rather than one lost repeat at a time.
            for (HeldKey& key : held)
                if (key.repeats && key.nextRepeat <= now)
                    key.nextRepeat += (std::floor((now - key.nextRepeat) / interval()) + 1) * interval();
            return;
        }
        pushKey(due->text);
        due->nextRepeat += interval();
    }
}

void repeatHeldKeys() {
    if (!held.empty()) repeatKeys(backend->now());
}

void pressKey(const std::string& keyText, double now) {
    repeatKeys(now);
    if (keyText.empty() || find(keyText) != held.end()) return;
    if (keyRepeat.classic)
        for (HeldKey& key : held) key.repeats = false;
    held.push_back({keyText, now + keyRepeat.delay, true});
    pushKey(keyText);
}

void releaseKey(const std::string& keyText, double now) {
    repeatKeys(now);
    auto key = find(keyText);
    if (key != held.end()) held.erase(key);
}

void releaseAllKeys(double now) {
    repeatKeys(now);
    held.clear();
}

bool keyHeld(const std::string& keyText) { return find(keyText) != held.end(); }

double nextKeyRepeat() {
    double next = std::numeric_limits<double>::infinity();
    for (const HeldKey& key : held)
        if (key.repeats) next = std::min(next, key.nextRepeat);
    return next;
}

void resetKeyRepeat() { held.clear(); }

}  // namespace zandrovia
