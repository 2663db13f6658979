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
void (*keyChangesTo)(const std::string& keyText, bool down) = nullptr;

namespace {

struct HeldKey {
    std::string text;
    int hand;
    double nextRepeat;              // backend time of its next entry into the buffer
    bool repeats;                   // classic: false for all but the key pressed last
};

std::vector<HeldKey> held;          // in the order pressed

double interval() { return 1.0 / keyRepeat.rate; }

std::vector<HeldKey>::iterator find(const std::string& keyText, int hand) {
    return std::find_if(held.begin(), held.end(),
                        [&](const HeldKey& key) { return key.text == keyText && key.hand == hand; });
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

void pressKey(const std::string& keyText, double now, int hand) {
    repeatKeys(now);
    if (keyText.empty() || find(keyText, hand) != held.end()) return;
    if (keyChangesTo) {
        held.push_back({keyText, hand, 0, false});  // kept only to be let go
        keyChangesTo(keyText, true);
        return;
    }
    if (keyRepeat.classic)
        for (HeldKey& key : held)
            if (key.hand == hand) key.repeats = false;
    held.push_back({keyText, hand, now + keyRepeat.delay, true});
    pushKey(keyText);
}

void releaseKey(const std::string& keyText, double now, int hand) {
    repeatKeys(now);
    auto key = find(keyText, hand);
    if (key == held.end()) return;
    held.erase(key);
    if (keyChangesTo) keyChangesTo(keyText, false);
}

void releaseAllKeys(double now) {
    repeatKeys(now);
    std::vector<HeldKey> was;
    was.swap(held);
    if (keyChangesTo)
        for (const HeldKey& key : was) keyChangesTo(key.text, false);
}

int keysHeldBy(int hand) {
    return int(std::count_if(held.begin(), held.end(), [&](const HeldKey& key) { return key.hand == hand; }));
}

bool keyHeld(const std::string& keyText) { return find(keyText, 0) != held.end(); }

double nextKeyRepeat() {
    double next = std::numeric_limits<double>::infinity();
    for (const HeldKey& key : held)
        if (key.repeats) next = std::min(next, key.nextRepeat);
    return next;
}

void resetKeyRepeat() { held.clear(); }

}  // namespace zandrovia
