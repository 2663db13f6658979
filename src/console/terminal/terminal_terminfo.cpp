// SPDX-License-Identifier: GPL-2.0-or-later
// What terminfo (libtinfo of ncurses) tells about the terminal: its key sequences,
// colours and whether erasing paints the background. Kept apart because term.h
// defines a macro for every capability name.
#include "console/terminal/terminal.h"

#ifdef ZANDROVIA_HAVE_TINFO
#include <term.h>
#endif

namespace zandrovia {

TerminfoFacts readTerminfo() {
    TerminfoFacts facts;
#ifdef ZANDROVIA_HAVE_TINFO
    int error = 0;
    if (setupterm(nullptr, 1, &error) != 0) return facts;  // no entry: the built-in sequences serve
    // clang-format off
    static const struct { const char* name; int scanCode; } KEYS[] = {
        {"kcuu1", SCAN_UP}, {"kcud1", SCAN_DOWN}, {"kcub1", SCAN_LEFT}, {"kcuf1", SCAN_RIGHT},
        {"khome", SCAN_HOME}, {"kend", SCAN_END}, {"kpp", SCAN_PGUP}, {"knp", SCAN_PGDN},
        {"kich1", SCAN_INS}, {"kdch1", SCAN_DEL},
        {"kf1", SCAN_F1}, {"kf2", SCAN_F1 + 1}, {"kf3", SCAN_F1 + 2}, {"kf4", SCAN_F1 + 3},
        {"kf5", SCAN_F1 + 4}, {"kf6", SCAN_F1 + 5}, {"kf7", SCAN_F1 + 6}, {"kf8", SCAN_F1 + 7},
        {"kf9", SCAN_F1 + 8}, {"kf10", SCAN_F1 + 9}, {"kf11", SCAN_F11}, {"kf12", SCAN_F12},
    };
    // clang-format on
    auto text = [](const char* name) -> const char* {
        const char* value = tigetstr(const_cast<char*>(name));
        return value == nullptr || value == reinterpret_cast<const char*>(-1) ? nullptr : value;
    };
    for (const auto& key : KEYS)
        if (const char* bytes = text(key.name)) facts.keys.push_back({bytes, extendedKey(key.scanCode)});
    if (const char* bytes = text("kent")) facts.keys.push_back({bytes, std::string(1, KEY_ENTER)});
    int colours = tigetnum(const_cast<char*>("colors"));
    facts.colours = colours > 0 ? colours : 0;
    facts.bce = tigetflag(const_cast<char*>("bce")) > 0;
    TERMINAL* loaded = cur_term;
    del_curterm(loaded);
#endif
    return facts;
}

}  // namespace zandrovia
