// SPDX-License-Identifier: GPL-2.0-or-later
// The room backend (--room FD): one run of the game for a server. The display model goes
// up the socket as changes at every refresh of the core's display clock (flicker
// included, as a local display would show it), notes as events, and the keys of the
// seats come down it into the one keyboard buffer, each turned by the shell's seat-key
// rule into what a shared keyboard would have given; held keys repeat here, in the kit's
// own key repeat, each seat apart. The room also tells the server
// which players the computer plays, so that joiners are seated only where a person plays,
// and where the game stands (menus or a match, and how many play), so that a seat
// without a player is told why; the server names the seat that drives the menus while
// seat 1 is empty.
// A stop signal (the server ending the room, or stopping) ends the game like any other
// backend's, at the next present or wait, so that a recording of the room ends whole.
// The room is never quiet for long: when it has sent nothing for a while, a heartbeat
// tells the server it still runs (also through a long music wait), so that the server
// can tell a hung room from a calm one.
//
// Sections: state, sending, receiving, the backend.
#include "console/core/key_repeat.h"
#include "console/core/replay.h"
#include "console/room/protocol.h"
#include "console/room/room.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zandrovia {

int roomSocket = -1;

namespace {

// State -----------------------------------------------------------------------
constexpr std::size_t FRAME_MAX = 64;       // the server sends only seat keys and the driving seat

int fd = -1;
bool serverGone = false;
ScreenModel sent;                           // what the server was last sent
bool sentAny = false;
uint64_t sentVersion = 0;
std::vector<NetNote> pendingNotes;
std::string input;                          // bytes of frames not yet complete
int keysTaken = 0;
int sentComputers = -1;                     // the players the server was last told the computer plays
RoomState sentState{-1, 0};                 // where the server was last told the game stands
volatile sig_atomic_t stopSignal = 0;

using Clock = std::chrono::steady_clock;
Clock::time_point origin;
double lastSent = 0;                        // roomNow() of the last message to the server

// A failed recording is told to the players on the bottom row of the screen for a while.
constexpr double NOTICE_SECONDS = 10;
std::string notice;
double noticeUntil = -1;
bool noticeSent = false;                    // the screen last sent carries the notice

double roomNow() { return std::chrono::duration<double>(Clock::now() - origin).count(); }

// Sending ---------------------------------------------------------------------

void sendMessage(const std::string& message) {
    if (serverGone) return;
    std::string bytes = frame(message);
    lastSent = roomNow();
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += std::size_t(n);
        } else if (n < 0 && errno == EINTR) {
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            serverGone = true;
            return;
        }
    }
}

void heartbeat() {
    if (roomNow() - lastSent >= ROOM_HEARTBEAT_SECONDS) sendMessage(encodeHeartbeat());
}

void flushNotes() {
    if (pendingNotes.empty()) return;
    sendMessage(encodeNotes(pendingNotes));
    pendingNotes.clear();
}

void sendComputers() {
    if (!theGame().seatIsComputer) return;
    int players = 0;
    for (int seat = 1; seat <= SEATS; ++seat)
        if (theGame().seatIsComputer(seat)) players |= 1 << seat;
    if (players == sentComputers) return;
    sentComputers = players;
    sendMessage(encodeComputers(unsigned(players)));
}

void sendState(int phase) {
    const GameInterface& game = theGame();
    if (!game.playersChosen || !game.inMatch) return;
    RoomState now{phase >= 0       ? phase
                  : game.inMatch() ? PHASE_MATCH
                                   : PHASE_MENUS,
                  std::clamp(game.playersChosen(), 1, SEATS)};
    if (now.phase == sentState.phase && now.players == sentState.players) return;
    sentState = now;
    sendMessage(encodeRoomState(now));
}

void sendScreen(const ScreenModel& display) {
    flushNotes();
    bool withNotice = roomNow() < noticeUntil;
    if (sentAny && display.version == sentVersion && withNotice == noticeSent) return;
    ScreenModel shown = display;
    if (withNotice) drawNoticeRow(shown, notice);
    std::string update = encodeScreen(sent, shown, !sentAny);
    sentVersion = display.version;
    noticeSent = withNotice;
    if (update.empty()) return;
    sendMessage(update);
    sent = shown;
    sentAny = true;
}

// The recording's own words name the file as the room sees it (/proc/self/fd/4); the
// server knows its name, so only the cause goes up.
void onRecordingFailed(const std::string& message) {
    std::size_t at = message.find("stopped: ");
    std::string why = at == std::string::npos ? message : message.substr(at + 9);
    why = why.substr(0, why.find(';'));
    for (char& c : why)
        if (c < ' ' || c > '~') c = '?';
    sendMessage(encodeRecordingStopped(why));
    notice = "this room stopped recording: " + why;
    noticeUntil = roomNow() + NOTICE_SECONDS;
}

// Pass pacing: a wait of the match's clock that ends more than LATE_PASS after it was due
// is a late pass (once between two presents, as a pass presents once); the server is told
// how many at the next present, and sums them for its metrics.
constexpr double LATE_PASS = 0.002;
uint32_t latePasses = 0;
bool lateSincePresent = false;

void noteLateness(double until) {
    if (waitKind() != WaitKind::Music || lateSincePresent || roomNow() - until <= LATE_PASS) return;
    lateSincePresent = true;
    ++latePasses;
}

void sendLatePasses() {
    lateSincePresent = false;
    if (latePasses == 0) return;
    sendMessage(encodeLatePasses(latePasses));
    latePasses = 0;
}

// Receiving -------------------------------------------------------------------

std::string seatKeyText(int seat, const std::string& key) {
    return theGame().seatKey ? theGame().seatKey(seat, key) : seat == 1 ? key : std::string();
}

// A seat's held keys go through the kit's own key repeat, each seat a hand of its own,
// as the seat-key rule turned them when they went down: the release lets go of what the
// press gave, whatever the rule says by then.
struct SeatHeld {
    int seat;
    std::string sent, given;
};
std::vector<SeatHeld> seatsHeld;

void takeHeld(const SeatKey& key, bool down) {
    auto same = [&](const SeatHeld& h) { return h.seat == key.seat && h.sent == key.key; };
    auto held = std::find_if(seatsHeld.begin(), seatsHeld.end(), same);
    if (down) {
        if (held != seatsHeld.end() || keysHeldBy(key.seat) >= int(HELD_KEYS_MAX)) return;
        std::string given = seatKeyText(key.seat, key.key);
        if (given.empty()) return;
        seatsHeld.push_back({key.seat, key.key, given});
        pressKey(given, roomNow(), key.seat);
        ++keysTaken;
    } else if (held != seatsHeld.end()) {
        SeatHeld was = *held;
        seatsHeld.erase(held);
        // Two keys of one seat may give the same key (an arrow and its letter): it is let
        // go with the last of them.
        if (std::none_of(seatsHeld.begin(), seatsHeld.end(),
                         [&](const SeatHeld& h) { return h.seat == was.seat && h.given == was.given; }))
            releaseKey(was.given, roomNow(), was.seat);
    }
}

void takeFrames() {
    while (input.size() >= 4) {
        uint32_t length = uint32_t(uint8_t(input[0])) | uint32_t(uint8_t(input[1])) << 8 |
                          uint32_t(uint8_t(input[2])) << 16 | uint32_t(uint8_t(input[3])) << 24;
        if (length > FRAME_MAX) {
            std::fprintf(stderr, "zandrovia: room: a frame of %u bytes from the server\n", length);
            serverGone = true;
            return;
        }
        if (input.size() < 4 + length) return;
        SeatKey key;
        std::string error;
        const std::string_view message = std::string_view(input).substr(4, length);
        const uint8_t type = length ? uint8_t(message[0]) : 0;
        if (type == MSG_HOST) {
            int seat = 1;
            if (!decodeHost(message, seat, error)) {
                std::fprintf(stderr, "zandrovia: room: %s\n", error.c_str());
                serverGone = true;
                return;
            }
            input.erase(0, 4 + length);
            if (theGame().seatDrives) theGame().seatDrives(seat);
            continue;
        }
        if (type == MSG_SEAT_DOWN || type == MSG_SEAT_UP) {
            bool down = false;
            if (!decodeSeatHeld(message, key, down, error)) {
                std::fprintf(stderr, "zandrovia: room: %s\n", error.c_str());
                serverGone = true;
                return;
            }
            input.erase(0, 4 + length);
            takeHeld(key, down);
            continue;
        }
        if (!decodeSeatKey(message, key, error)) {
            std::fprintf(stderr, "zandrovia: room: %s\n", error.c_str());
            serverGone = true;
            return;
        }
        input.erase(0, 4 + length);
        std::string mapped = seatKeyText(key.seat, key.key);
        if (!mapped.empty()) {
            pushKey(mapped);
            ++keysTaken;
        }
    }
}

// Takes whatever the server has sent; true when a key went into the buffer.
bool readKeys() {
    keysTaken = 0;
    if (serverGone) return false;
    char bytes[4096];
    for (;;) {
        ssize_t n = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (n > 0) {
            input.append(bytes, std::size_t(n));
            if (input.size() > 65536) serverGone = true;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            break;
        } else {
            serverGone = true;
            break;
        }
    }
    takeFrames();
    return keysTaken > 0;
}

// Waits up to seconds for keys from the server, with a heartbeat whenever one is due.
void waitForKeys(double seconds) {
    double until = roomNow() + seconds;
    for (double left = seconds; left > 0 && !serverGone && !stopSignal; left = until - roomNow()) {
        heartbeat();
        double step = std::min(left, ROOM_HEARTBEAT_SECONDS - (roomNow() - lastSent));
        pollfd p{fd, POLLIN, 0};
        timespec timeout{time_t(step), long((step - double(time_t(step))) * 1e9)};
        if (step > 0 && ::ppoll(&p, 1, &timeout, nullptr) != 0) return;  // keys, a hang-up or a signal
    }
}

// The server has gone or broke the protocol: nobody can see or play this room any more.
// A stop signal ends the game as it would end a local one; the server has closed the
// room for its clients already, or sees the socket close.
void checkServer() {
    static bool ending = false;
    if ((serverGone || stopSignal) && !ending) {
        ending = true;
        if (stopSignal) serverGone = true;  // no END for the clients: the game did not end itself
        closeConsole(stopSignal ? 128 + stopSignal : 0);
    }
}

void onStopSignal(int sig) {
    if (stopSignal) std::_Exit(128 + sig);  // a second one before the first was acted on
    stopSignal = sig;
}

// The backend -----------------------------------------------------------------

bool roomOpen() {
    fd = roomSocket;
    if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) {
        std::fprintf(stderr, "zandrovia: --room needs the socket its server opened\n");
        return false;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // the room dies with its server
    if (::getppid() == 1) return false;
    ::signal(SIGPIPE, SIG_IGN);
    struct sigaction stop{};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &stop, nullptr);  // no SA_RESTART: a wait ends
    origin = Clock::now();
    whenRecordingFails(onRecordingFailed);
    sendMessage(encodeHeartbeat());  // started: the server waits no longer for a first word
    return true;
}

void roomPresent(const ScreenModel& display) {
    sendComputers();
    sendState(-1);
    sendScreen(display);
    sendLatePasses();
    heartbeat();
    checkServer();
}

void roomWait(double until) {
    flushNotes();
    bool gotKeys = readKeys();
    heartbeat();
    checkServer();
    double left = until - roomNow();
    if (!gotKeys && left > 0) {
        waitForKeys(left);
        readKeys();
        checkServer();
    }
    noteLateness(until);
}

void roomSound(const Note& note) {
    double hz = note.frequency * 100;
    if (!(hz >= 1 && hz <= 2000000)) return;
    double start = (note.start - roomNow()) * 1000;
    double length = note.length * 1000;
    pendingNotes.push_back({int32_t(start), uint16_t(length > 65535 ? 65535 : length < 0 ? 0 : length), uint32_t(hz)});
    if (pendingNotes.size() >= NOTES_PER_MESSAGE) flushNotes();
}

int roomClose(int status) {
    flushNotes();  // the final screen is out: the core presented it
    sendState(PHASE_ENDED);
    sendMessage(encodeEnd(status));
    ::close(fd);
    fd = -1;
    return status;
}

// clang-format off
const OptionRow ROOM_OPTIONS[] = {
    {.name = "room", .value = "FD", .help = "(the server's own) run one room on the socket FD",
     .take = [](const char* value) {
         double fd = -1;
         const bool whole = takeNumber("room", value, fd).empty() && fd >= 0 && fd <= 1 << 20 && fd == int(fd);
         roomSocket = whole ? int(fd) : -1;
         return whole ? std::string() : std::string("--room needs a descriptor");
     }},
};
// clang-format on

}  // namespace

// ppoll sleeps to within the timer slack (50 us) of its deadline, well inside the pace
// a room keeps: its music waits are not spun, which was most of its CPU.
const Backend roomBackend = {.name = "room",
                             .open = roomOpen,
                             .present = roomPresent,
                             .wait = roomWait,
                             .now = roomNow,
                             .sound = roomSound,
                             .timeOfDay = localTimeOfDay,
                             .close = roomClose,
                             .chosenBy = "room",
                             .preciseWait = true,
                             .options = ROOM_OPTIONS};

}  // namespace zandrovia
