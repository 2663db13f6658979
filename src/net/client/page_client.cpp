// SPDX-License-Identifier: GPL-2.0-or-later
// The page's client: the page opened as http://HOST:PORT/#CODE (or #new) starts the
// program as --join ws://HOST:PORT/CODE, and the room plays on the web backend with its
// own display clock, blink and speaker. The line under the screen names the room, the
// page's address for it and the seat; at the end it says why, and how to come back.
// Built only by the browser build (emscripten).
#ifdef __EMSCRIPTEN__

#include "net/common/net.h"
#include "net/client/room_pads.h"
#include "net/client/session.h"
#include "console/core/messages.h"

#include <cstdlib>

extern "C" {
// The page's line (browser_link.js): joining address; in the room code at address, seat
// 1..4 or 0 watching; left, with what to say.
void zandrovia_page_joining(const char* address);
void zandrovia_page_joined(const char* code, const char* address, int seat);
void zandrovia_page_left(const char* text);
// Who is in the room: a "SEAT<tab>NAME" line a person (seat 0 watching), "+N" for the
// watchers not named.
void zandrovia_page_roster(const char* text);
// What the server told: a notice (kind 0) or the room's state (1); the seat's token to keep;
// the room ended by Exit, so that the page offers a new one.
void zandrovia_page_notice(int kind, const char* text);
void zandrovia_page_token(const char* code, const char* token);
void zandrovia_page_room_over();
}

namespace zandrovia {

namespace {

// Names hold no tabs or line breaks: the name rule keeps only visible characters.
void showRoster() {
    std::string text;
    for (const RosterEntry& p : session.roster.people) text += std::to_string(p.seat) + "\t" + p.name + "\n";
    if (session.roster.moreWatchers) text += "+" + std::to_string(session.roster.moreWatchers) + "\n";
    zandrovia_page_roster(text.c_str());
}

[[noreturn]] void leavePage(int status, const std::string& text) {
    zandrovia_page_left(text.c_str());
    std::exit(backend->close(status));
}

}  // namespace

void runClient() {
    backend = &webBackend;
    useRoomPads();   // the gamepads and the on-screen pad press the seat's keys
    resetScreenModel();
    resetMusic();
    if (!backend->open()) std::exit(2);
    std::string error;
    if (!parseJoinUrl(netOptions.join, session.address, error)) leavePage(2, "Cannot join: " + error + ".");
    if (netOptions.watch) session.address.watch = true;
    session.address.name = netOptions.name;
    session.address.publicRoom = netOptions.publicRoom;
    session.rosterChanged = showRoster;
    session.onNotice = [](const Notice& n) { zandrovia_page_notice(n.kind, n.text.c_str()); };
    session.onToken = [](const std::string& t) { zandrovia_page_token(session.welcome.roomCode.c_str(), t.c_str()); };
    const std::string wanted = session.address.roomUrl(session.address.room);
    zandrovia_page_joining(wanted.c_str());
    if (!enterRoom()) leavePage(1, "Cannot join " + wanted + ": " + session.lostWhy + ".");
    zandrovia_page_joined(session.welcome.roomCode.c_str(), roomAddress().c_str(), session.welcome.seat);
    if (playRoom()) {
        if (session.roomStatus == 0) zandrovia_page_room_over();
        leavePage(session.roomStatus, session.roomStatus == 0
                                          ? "The game has ended."
                                          : "The game has ended (status " + std::to_string(session.roomStatus) + ").");
    }
    if (session.link->serverStopped())
        leavePage(1, "Left the room: " + session.lostWhy + ".");  // a reload finds no room
    leavePage(1, "Left the room: " + session.lostWhy + ". Reload this page to come back " +
                     (session.welcome.seat ? "to your seat" : "and watch") + " while the room lives.");
}

}  // namespace zandrovia

#endif
