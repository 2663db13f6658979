// SPDX-License-Identifier: GPL-2.0-or-later
// The game's state as replays see it: every row of the shared state's list in the pass
// and from the index the list gives it, and the computers' random sequence.
#include "shell/fingerprint.h"

#include "computers/computer.h"
#include "console/console.h"
#include "keys/key_settings.h"
#include "match/state.h"

#include <algorithm>
#include <type_traits>

namespace zandrovia {

namespace {

// The computers' sequence has its place in the fingerprint right after this pass.
constexpr int COMPUTERS_AFTER_PASS = 2;

constexpr int LAST_PASS = std::max({
#define STATE_FIELD(type, name, dims, initial, fp, from) fp,
#include "match/state_fields.h"
#undef STATE_FIELD
});

// A text folds its bytes and then its length, so that "AB" + "" and "A" + "B" differ.
// Records fold as their bytes, which must hold no padding.
template <class T> uint64_t foldValue(uint64_t hash, const T& value, std::size_t from) {
    if constexpr (std::is_array_v<T>) {
        for (std::size_t i = from; i < std::extent_v<T>; ++i) hash = foldValue(hash, value[i], from);
        return hash;
    } else if constexpr (std::is_same_v<T, std::string>) {
        const int16_t size = int16_t(value.size() & 0x7fff);
        return fingerprintBytes(fingerprintBytes(hash, value.data(), value.size()), &size, sizeof size);
    } else {
        static_assert(std::has_unique_object_representations_v<T>, "a record with padding folds bytes of no meaning");
        return fingerprintBytes(hash, &value, sizeof value);
    }
}

}  // namespace

uint64_t gameFingerprint(uint64_t hash) {
    for (int pass = 1; pass <= LAST_PASS; ++pass) {
#define STATE_FIELD(type, name, dims, initial, fp, from) \
    if (fp == pass) hash = foldValue(hash, name, from);
#include "match/state_fields.h"
#undef STATE_FIELD
        if (pass == COMPUTERS_AFTER_PASS) {
            const uint64_t computers = computerRandomState();
            hash = fingerprintBytes(hash, &computers, sizeof computers);
        }
    }
    return hash;
}

std::string playSettings() {
    std::string text = "language " + std::to_string(language) + " orb " + std::to_string(orbOption) + " full-e " +
                       std::to_string(fullEOption) + " computer ";
    for (int p = 1; p <= MAX_PLAYERS; ++p) text += std::to_string(computerLevel[p]) + (p < MAX_PLAYERS ? "," : "");
    return text + " level " + std::to_string(defaultComputerLevel) + keySettingsText();
}

}  // namespace zandrovia
