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
    if (playRoom()) leaveScreen(session.roomStatus, "the game has ended");
    leaveScreen(1, "left the room: " + session.lostWhy + "\nzandrovia: to come back to your seat: zandrovia --join " +
                       roomAddress());
}

}  // namespace

void runClient() {
    std::string error;
    if (!parseJoinUrl(netOptions.join, session.address, error)) {
        printMessage("--join " + echo(netOptions.join) + ": " + error);
        std::exit(2);
    }
    if (netOptions.watch) session.address.watch = true;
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
