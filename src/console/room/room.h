// SPDX-License-Identifier: GPL-2.0-or-later
// room.h: the room backend (--room FD): one run of the game for a server, on the socket
// the server opened and handed down (room_backend.cpp); it speaks protocol.h.
#pragma once

#include "console/core/core.h"

namespace zandrovia {

extern int roomSocket;              // --room FD: set before the backend opens
extern const Backend roomBackend;

}  // namespace zandrovia
