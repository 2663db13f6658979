// SPDX-License-Identifier: GPL-2.0-or-later
// The native clients (--join URL): the room in the terminal, in a window, or against a
// headless script (client_script.cpp), over the Beast link. The mirrored screen is the
// kit's own screen model, so the terminal and window backends draw it as they draw a
// local game, with their own display clock, colours and sound.
//
// The game's thread runs the link between its own polls of the backend: nothing here
// runs on another thread.
#include "net/common/net.h"
#include "net/client/room_pads.h"
#include "net/client/session.h"
#include "console/core/messages.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace zandrovia {

namespace {

[[noreturn]] void leaveScreen(int status, const std::string& message) {
    status = backend->close(status);
    printMessage(message);
    std::exit(status);
}

[[noreturn]] void playScreen() {
    // The title shows the room's address; a terminal's own title comes back on every way out.
    const std::string title = "Zandrovia " + roomAddress() + " (" + seatName() + ")";
    (options.window ? options.title : options.terminalTitle) = title;
    if (!backend->open()) {
        leaveRoom(0.2);
        std::exit(2);
    }
    if (playRoom())
        leaveScreen(session.roomStatus,
                    "the game has ended\nzandrovia: a new room on the same server: " + newRoomCommand());
    if (session.link->serverStopped()) leaveScreen(1, "left the room: " + session.lostWhy);  // no seat to rejoin
    if (session.welcome.seat == 0)
        leaveScreen(1, "left the room: " + session.lostWhy + "\nzandrovia: to watch again: " + rejoinCommand());
    leaveScreen(1, "left the room: " + session.lostWhy + "\nzandrovia: to come back to your seat: " + rejoinCommand() +
                       (session.address.token.empty()
                            ? ""
                            : "\nzandrovia: the token in it is yours alone: pass on the room without it"));
}

// One file a room, named by its code, readable by this user only.
std::string seatFile(const std::string& code) {
    std::string folder = stateFolder();
    return folder.empty() || !validRoomCode(code) ? std::string() : folder + "/seats/" + code;
}

}  // namespace

void recallSeat() {
    JoinAddress& a = session.address;
    if (a.watch || !a.token.empty()) return;
    std::ifstream in(seatFile(a.room));
    std::string token;
    if (in >> token && validSeatToken(token)) a.token = token;
}

void rememberSeat(const std::string& token) {
    std::string file = seatFile(session.welcome.roomCode);
    if (file.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    mode_t mask = ::umask(077);
    std::ofstream(file, std::ios::trunc) << token << "\n";
    ::umask(mask);
}

void runClient() {
    std::string error;
    if (!parseJoinUrl(netOptions.join, session.address, error)) {
        printMessage("--join " + echo(netOptions.join) + ": " + error);
        std::exit(2);
    }
    if (netOptions.watch) session.address.watch = true;
    session.address.name = netOptions.name;
    session.address.publicRoom = netOptions.publicRoom;
    session.overlay = true;  // what the server tells shows over the bottom row for a while
    session.onToken = rememberSeat;
    recallSeat();
    resetScreenModel();
    resetMusic();
    useRoomPads();   // a window's gamepads press the seat's keys
    if (options.headless) playScript();
    if (!enterRoom()) {
        printMessage(session.lostWhy);
        std::exit(1);
    }
    std::fprintf(stderr, "%s\n", roomAddress().c_str());  // the first line of stderr: the address to pass on
    std::fflush(stderr);
    playScreen();
}

}  // namespace zandrovia
