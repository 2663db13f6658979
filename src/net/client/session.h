// SPDX-License-Identifier: GPL-2.0-or-later
// session.h: a client in a room, whatever its link and its backend: the welcome, the
// room's screens into the kit's screen model, its notes to backend->sound, keys to the
// room, and why it is over. The native clients (client.cpp) and the page
// (page_client.cpp) wrap it in what their players see.
//
//   session.address = parsed;                       // ws://HOST:PORT/new or /CODE
//   if (!enterRoom()) report(session.lostWhy);      // connected and welcomed, or why not
//   ... open the backend ...
//   bool ended = playRoom();                        // the game's end, or the link lost
#pragma once

#include "net/client/link.h"
#include "console/room/protocol.h"
#include "net/common/url.h"

#include <chrono>
#include <memory>
#include <string>

namespace zandrovia {

struct Session {
    JoinAddress address;            // where it joins
    std::shared_ptr<Link> link;
    Welcome welcome;                // seat and room code, once welcomed
    bool welcomed = false;
    bool roomEnded = false;         // the room's game ended, with roomStatus
    int roomStatus = 0;
    std::string lostWhy;            // why the link is over, when it is and the room did not end
    // The seat's token (address.token, for the way back), and what the server tells:
    // the room's state line, and notices shown over the bottom row when overlay is set
    // (the native clients), else handed to onNotice (the page).
    bool overlay = false;
    std::string roomState;
    void (*onNotice)(const Notice& notice) = nullptr;
    void (*onToken)(const std::string& token) = nullptr;
    std::string notice;             // over the bottom row until noticeUntil
    std::chrono::steady_clock::time_point noticeUntil{};
    bool noticeShown = false;
    static constexpr int NOTICE_ROWS = 2;
    ScreenCell underNotice[NOTICE_ROWS][SCREEN_MAX_COLUMNS] = {};  // the room's bottom rows under it
    double allowance = 0;           // bytes the server may still send at once (its rate bound)
    std::chrono::steady_clock::time_point allowanceAt{};  // when allowance was last refilled
    Roster roster;                  // who is in the room, as the server last said
    void (*rosterChanged)() = nullptr;  // the page shows it; a terminal's screen is the game's alone
};

extern Session session;

// Takes the messages that have arrived (their notes sounded when sound); false once the
// room has ended or the link is over.
bool takeMessages(bool sound);
// Connects and waits for the welcome (15 seconds at most); false with lostWhy.
bool enterRoom();
// The room's address with its code: ws://HOST:PORT/CODE.
std::string roomAddress();
// The command that brings this client back to its seat (with its token), or to watch.
std::string rejoinCommand();
// The command that makes a new room on the same server.
std::string newRoomCommand();
// "player N" or "watching".
std::string seatName();
// On the open backend: the room's screen and sound, the keys to the room, until the
// room ends (true, status in roomStatus) or the link is lost (false, why in lostWhy).
// The final screen is presented before it returns.
bool playRoom();
// Closes the link politely and waits up to seconds for the close to be done.
void leaveRoom(double seconds);

// The native clients keep the last seat's token of each room in the state folder, so
// that joining the room again from this machine brings its seat back (client.cpp).
void recallSeat();
void rememberSeat(const std::string& token);

// The headless client's script against the room (client_script.cpp; not in the page).
[[noreturn]] void playScript();

}  // namespace zandrovia
