// SPDX-License-Identifier: GPL-2.0-or-later
// The client session over any link: the protocol's messages into the kit's screen
// model and speaker, and the keys of this machine to the room.
#include "net/client/session.h"

#include "console/core/core.h"
#include "console/core/key_repeat.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace zandrovia {

Session session;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto WELCOME_TIMEOUT = std::chrono::seconds(15);  // connecting, TLS, the upgrade and the welcome
constexpr double WELCOME_STEP = 0.02;                        // seconds a wait for the welcome takes at most
// A room's notes start within a music string of the moment they are sent; one further
// off is a hostile server's, and the speaker would only keep it waiting.
constexpr int NOTES_WINDOW_MS = 8000;
// A room sends at most a full screen a display frame and its notes, some 300 KB a
// second; a server far past that is cut rather than followed. Bytes taken a second, and
// what may come at once (a backlog after a pause).
constexpr double RATE_MAX = 2 << 20, RATE_BURST = 4 << 20;

// The allowance refills at RATE_MAX up to RATE_BURST; a session starts with it full.
bool withinRate(std::size_t bytes) {
    Session& s = session;
    const auto now = Clock::now();
    const double since = s.allowanceAt == Clock::time_point{} ? RATE_BURST / RATE_MAX
                                                               : std::chrono::duration<double>(now - s.allowanceAt).count();
    s.allowance = std::min(RATE_BURST, s.allowance + RATE_MAX * since);
    s.allowanceAt = now;
    s.allowance -= double(bytes);
    return s.allowance >= 0;
}

bool badMessage(const std::string& error) {
    session.lostWhy = "the server sent a bad message (" + error + ")";
    session.link->close();
    return false;
}

}  // namespace

bool takeMessages(bool sound) {
    Session& s = session;
    s.link->poll();
    std::string message;
    for (std::size_t taken = 0; taken < READ_BUDGET && !s.roomEnded && s.link->take(message);) {
        taken += message.size();
        if (!withinRate(message.size())) {
            s.lostWhy = "the server sent more than " + std::to_string(int(RATE_MAX) >> 20) +
                        " MB a second, far more than a room sends";
            s.link->close();
            return false;
        }
        std::string error;
        const uint8_t type = message.empty() ? 0 : uint8_t(message[0]);
        if (message.size() > SERVER_MESSAGE_MAX) return badMessage("longer than " + std::to_string(SERVER_MESSAGE_MAX) + " bytes");
        if (type == MSG_WELCOME && !s.welcomed) {
            if (!decodeWelcome(message, s.welcome, error)) return badMessage(error);
            if (s.welcome.version != PROTOCOL_VERSION) {
                s.lostWhy = "the server speaks protocol " + std::to_string(s.welcome.version) + ", this client " +
                            std::to_string(PROTOCOL_VERSION) + ": update zandrovia";
                return false;
            }
            s.welcomed = true;
        } else if (type == MSG_SCREEN && s.welcomed) {
            if (!applyScreen(message, screen, error)) return badMessage(error);
        } else if (type == MSG_NOTES && s.welcomed) {
            std::vector<NetNote> notes;
            if (!decodeNotes(message, notes, error)) return badMessage(error);
            if (sound && !options.mute)
                for (const NetNote& n : notes)
                    if (n.startMs >= -NOTES_WINDOW_MS && n.startMs <= NOTES_WINDOW_MS)
                        backend->sound(Note{backend->now() + n.startMs / 1000.0, n.lengthMs / 1000.0, n.centiHertz / 100.0});
        } else if (type == MSG_END && s.welcomed) {
            if (!decodeEnd(message, s.roomStatus, error)) return badMessage(error);
            s.roomEnded = true;
        } else {
            return badMessage("unexpected message type " + std::to_string(type));
        }
    }
    if (s.roomEnded) return false;
    if (s.link->done && !s.link->pending()) {
        s.lostWhy = s.link->why;
        return false;
    }
    return true;
}

bool enterRoom() {
    Session& s = session;
    s.link = openLink(s.address);
    const auto deadline = Clock::now() + WELCOME_TIMEOUT;
    while (!s.welcomed) {
        s.link->wait(WELCOME_STEP);
        if (!takeMessages(false) && !s.welcomed) {
            if (s.lostWhy.empty()) s.lostWhy = "the server did not answer";
            return false;
        }
        if (!s.welcomed && Clock::now() > deadline) {
            s.lostWhy = "the server " + s.address.hostHeader() + " did not let this client in";
            return false;
        }
    }
    return true;
}

std::string roomAddress() { return session.address.roomUrl(session.welcome.roomCode); }

std::string seatName() {
    return session.welcome.seat ? "player " + std::to_string(session.welcome.seat) : std::string("watching");
}

void sendHeld(const std::string& key, bool down) { session.link->send(down ? encodeKeyDown(key) : encodeKeyUp(key)); }

// The room plays the game, not this client, which cannot tell a menu from a match: a pad
// presses the menus' keys, the arrows, Enter and Esc, which are also player 1's keys in a
// match, and those the room gives to this seat's player.
std::string roomPadKey(int player, int control) {
    if (player < 1) return "";
    switch (control) {
        case PAD_UP: return extendedKey(SCAN_UP);
        case PAD_RIGHT: return extendedKey(SCAN_RIGHT);
        case PAD_DOWN: return extendedKey(SCAN_DOWN);
        case PAD_LEFT: return extendedKey(SCAN_LEFT);
        case PAD_FIRE:
        case PAD_START: return std::string(1, KEY_ENTER);
        default: return std::string(1, KEY_ESC);
    }
}

bool playRoom() {
    // Where the backend knows releases, held keys go to the room as they are and repeat
    // there, at the room's --keys and --repeat; the keys it has only as presses come out
    // of the keyboard buffer below.
    keyChangesTo = sendHeld;
    GameInterface pads = theGame();
    pads.padKey = roomPadKey;
    describeGame(pads);
    for (;;) {
        const uint64_t shown = screen.version;
        if (!takeMessages(true)) {
            presentFinalScreen();
            return session.roomEnded;
        }
        if (screen.version != shown) presentNow();
        std::string key = pollKey();
        if (!key.empty()) session.link->send(encodeKey(key));
    }
}

void leaveRoom(double seconds) {
    session.link->close();
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!session.link->done && Clock::now() < deadline) session.link->wait(WELCOME_STEP);
}

}  // namespace zandrovia
