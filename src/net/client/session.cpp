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
    const double since = s.allowanceAt == Clock::time_point{}
                             ? RATE_BURST / RATE_MAX
                             : std::chrono::duration<double>(now - s.allowanceAt).count();
    s.allowance = std::min(RATE_BURST, s.allowance + RATE_MAX * since);
    s.allowanceAt = now;
    s.allowance -= double(bytes);
    return s.allowance >= 0;
}

constexpr auto NOTICE_TIME = std::chrono::seconds(6);

// The room's own bottom row back under a notice taken away, or before an update applies.
void hideNotice() {
    Session& s = session;
    if (!s.noticeShown) return;
    std::copy(&s.underNotice[0][0], &s.underNotice[0][0] + Session::NOTICE_ROWS * SCREEN_MAX_COLUMNS,
              &screen.cells[SCREEN_ROWS - Session::NOTICE_ROWS][0]);
    s.noticeShown = false;
    ++screen.version;
}

void showNotice() {
    Session& s = session;
    if (s.noticeShown || s.notice.empty() || Clock::now() >= s.noticeUntil) return;
    std::copy(&screen.cells[SCREEN_ROWS - Session::NOTICE_ROWS][0],
              &screen.cells[SCREEN_ROWS - Session::NOTICE_ROWS][0] + Session::NOTICE_ROWS * SCREEN_MAX_COLUMNS,
              &s.underNotice[0][0]);
    // Too long for one row of a 40-column screen, it breaks at a space onto the row above.
    const std::size_t fits = std::size_t(screen.width) - 2;
    std::size_t cut = s.notice.size() <= fits ? std::string::npos : s.notice.rfind(' ', fits);
    if (cut == std::string::npos) {
        drawNoticeRow(screen, s.notice);
    } else {
        drawNoticeRow(screen, s.notice.substr(0, cut), SCREEN_ROWS - 1);
        drawNoticeRow(screen, s.notice.substr(cut + 1));
    }
    s.noticeShown = true;
    ++screen.version;
}

void takeNotice(const Notice& notice) {
    Session& s = session;
    if (notice.kind == NOTICE_STATE) s.roomState = notice.text;
    if (s.onNotice) s.onNotice(notice);
    if (!s.overlay || notice.kind != NOTICE_SAY) return;
    hideNotice();
    s.notice = notice.text;
    s.noticeUntil = Clock::now() + NOTICE_TIME;
    showNotice();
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
        if (message.size() > SERVER_MESSAGE_MAX)
            return badMessage("longer than " + std::to_string(SERVER_MESSAGE_MAX) + " bytes");
        if (type == MSG_WELCOME && !s.welcomed) {
            if (!decodeWelcome(message, s.welcome, error)) return badMessage(error);
            if (s.welcome.version != PROTOCOL_VERSION) {
                s.lostWhy = "the server speaks protocol " + std::to_string(s.welcome.version) + ", this client " +
                            std::to_string(PROTOCOL_VERSION) + ": update zandrovia";
                return false;
            }
            s.welcomed = true;
        } else if (type == MSG_SCREEN && s.welcomed) {
            const bool shown = s.noticeShown;
            hideNotice();
            const bool applied = applyScreen(message, screen, error);
            if (shown) showNotice();
            if (!applied) return badMessage(error);
        } else if (type == MSG_NOTICE && s.welcomed) {
            Notice notice;
            if (!decodeNotice(message, notice, error)) return badMessage(error);
            takeNotice(notice);
        } else if (type == MSG_SEAT_TOKEN && s.welcomed) {
            if (!decodeSeatToken(message, s.address.token, error)) return badMessage(error);
            if (s.onToken) s.onToken(s.address.token);
        } else if (type == MSG_NOTES && s.welcomed) {
            std::vector<NetNote> notes;
            if (!decodeNotes(message, notes, error)) return badMessage(error);
            if (sound && !options.mute)
                for (const NetNote& n : notes)
                    if (n.startMs >= -NOTES_WINDOW_MS && n.startMs <= NOTES_WINDOW_MS)
                        backend->sound(
                            Note{backend->now() + n.startMs / 1000.0, n.lengthMs / 1000.0, n.centiHertz / 100.0});
        } else if (type == MSG_ROSTER && s.welcomed) {
            if (!decodeRoster(message, s.roster, error)) return badMessage(error);
            if (s.rosterChanged) s.rosterChanged();
        } else if (type == MSG_END && s.welcomed) {
            if (!decodeEnd(message, s.roomStatus, error)) return badMessage(error);
            s.roomEnded = true;
        } else {
            return badMessage("unexpected message type " + std::to_string(type));
        }
    }
    if (s.noticeShown && Clock::now() >= s.noticeUntil) hideNotice();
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

std::string rejoinCommand() {
    JoinAddress back = session.address;
    back.watch = session.welcome.seat == 0;
    if (back.watch) back.token.clear();
    back.publicRoom = false;  // the room is made: only its code, the seat and the name go back
    std::string name;
    if (!back.name.empty()) {
        name = " --name '";  // single quotes: the shell takes all but a quote as it is
        for (char c : back.name) name += c == '\'' ? std::string("'\\''") : std::string(1, c);
        name += "'";
    }
    back.name.clear();
    return "zandrovia --join " + back.roomUrl(session.welcome.roomCode) + back.query() + name;
}

std::string newRoomCommand() { return "zandrovia --join " + session.address.roomUrl("new"); }

std::string seatName() {
    return session.welcome.seat ? "player " + std::to_string(session.welcome.seat) : std::string("watching");
}

void sendHeld(const std::string& key, bool down) { session.link->send(down ? encodeKeyDown(key) : encodeKeyUp(key)); }

bool playRoom() {
    // Where the backend knows releases, held keys go to the room as they are and repeat
    // there, at the room's --keys and --repeat; the keys it has only as presses come out
    // of the keyboard buffer below.
    keyChangesTo = sendHeld;  // pads: useRoomPads, before the first key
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
