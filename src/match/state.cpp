// SPDX-License-Identifier: GPL-2.0-or-later
// The shared state and its values at program start, both from match/state_fields.h.
#include "match/state.h"

#include "match/setup.h"

#include <array>
#include <string_view>
#include <type_traits>

namespace zandrovia {

namespace {

// A definition gives an array's first element the initial value and value-initialises
// the rest, so the two agree only when the initial value is the empty one.
template <class T, class I> constexpr bool isEmptyValue(const I& initial) {
    // A text's initial value is its literal: not every library's std::string is constexpr.
    if constexpr (std::is_same_v<T, std::string>) return std::string_view(initial).empty();
    // The builtin, as the browser build's library has no std::bit_cast yet.
    else
        return __builtin_bit_cast(std::array<unsigned char, sizeof(T)>, T(initial)) ==
               std::array<unsigned char, sizeof(T)>{};
}

template <class T, class V> void fillWith(T& target, const V& value) {
    if constexpr (std::is_array_v<T>)
        for (auto& element : target) fillWith(element, value);
    else target = value;
}

}  // namespace

#define STATE_FIELD(type, name, dims, initial, fp, from) \
    type name dims = {initial};                          \
    static_assert(!std::is_array_v<decltype(name)> || isEmptyValue<type>(initial), #name ": an array must start empty");
#include "match/state_fields.h"
#undef STATE_FIELD

void resetRunState() {
#define STATE_FIELD(type, name, dims, initial, fp, from) fillWith(name, type(initial));
#include "match/state_fields.h"
#undef STATE_FIELD
}

}  // namespace zandrovia
