// SPDX-License-Identifier: GPL-2.0-or-later
// state_walk.h: the shared state's list, element by element, for tests that must cover
// every row of match/state_fields.h without naming one. In each array dimension it takes
// the first two indices and the last; an element of fixed size comes once per byte, so
// that a record member the fingerprint skipped would show.
//
//   for (const StatePart& part : stateParts()) { part.change(); ... part.atStart() ... }
#pragma once

#include "match/setup.h"
#include "match/state.h"

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace zandrovia {

struct StatePart {
    std::string what;                   // "players[4] byte 3"
    bool folded;                        // the fingerprint covers it
    std::function<void()> change;       // makes it differ from its value at program start
    std::function<bool()> atStart;      // it holds its value at program start
};

namespace state_walk {

template <class T>
void addParts(std::vector<StatePart>& parts, const std::string& what, T& value,
              const std::remove_all_extents_t<T>& start, bool folded, std::size_t from) {
    if constexpr (std::is_array_v<T>) {
        const std::size_t last = std::extent_v<T> - 1;
        for (std::size_t i = 0; i <= last; ++i)
            if (i < 2 || i == last)
                addParts(parts, what + "[" + std::to_string(i) + "]", value[i], start, folded && i >= from, from);
    } else if constexpr (std::is_same_v<T, std::string>) {
        parts.push_back({what, folded, [&value] { value += '#'; }, [&value, start] { return value == start; }});
    } else {
        static_assert(std::is_trivially_copyable_v<T>);
        for (std::size_t byte = 0; byte < sizeof value; ++byte)
            parts.push_back({what + " byte " + std::to_string(byte), folded,
                             [&value, byte] { reinterpret_cast<unsigned char*>(&value)[byte] ^= 0x21; },
                             [&value, start] { return std::memcmp(&value, &start, sizeof value) == 0; }});
    }
}

}  // namespace state_walk

inline std::vector<StatePart> stateParts() {
    std::vector<StatePart> parts;
#define STATE_FIELD(type, name, dims, initial, fp, from) \
    state_walk::addParts(parts, #name, name, type(initial), fp != 0, from);
#include "match/state_fields.h"
#undef STATE_FIELD
    return parts;
}

}  // namespace zandrovia
