// The room backend (--room FD): one run of the game for a server. The display model goes
// up the socket as changes at every refresh of the core's display clock (flicker
// included, as a local display would show it), notes as events, and the keys of the
// seats come down it into the one keyboard buffer, each turned by the shell's seat-key
// rule into what a shared keyboard would have given. The room also tells the server
// which players the computer plays, so that joiners are seated only where a person plays.
// A stop signal (the server ending the room, or stopping) ends the game like any other
// backend's, at the next present or wait, so that a recording of the room ends whole.
//
// Sections: state, sending, receiving, the backend.
#include "console/room/protocol.h"
#include "console/room/room.h"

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
constexpr std::size_t FRAME_MAX = 64;       // the server sends only seat keys


int fd = -1;
bool serverGone = false;
ScreenModel sent;                           // what the server was last sent
bool sentAny = false;
uint64_t sentVersion = 0;
std::vector<NetNote> pendingNotes;
std::string input;                          // bytes of frames not yet complete
int keysTaken = 0;
int sentComputers = -1;                     // the players the server was last told the computer plays
volatile sig_atomic_t stopSignal = 0;

using Clock = std::chrono::steady_clock;
Clock::time_point origin;

double roomNow() { return std::chrono::duration<double>(Clock::now() - origin).count(); }

// Sending ---------------------------------------------------------------------

void sendMessage(const std::string& message) {
    if (serverGone) return;
    std::string bytes = frame(message);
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

void sendScreen(const ScreenModel& display) {
    flushNotes();
    if (sentAny && display.version == sentVersion) return;
    std::string update = encodeScreen(sent, display, !sentAny);
    sentVersion = display.version;
    if (update.empty()) return;
    sendMessage(update);
    sent = display;
    sentAny = true;
}

// Receiving -------------------------------------------------------------------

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
        if (!decodeSeatKey(std::string_view(input).substr(4, length), key, error)) {
            std::fprintf(stderr, "zandrovia: room: %s\n", error.c_str());
            serverGone = true;
            return;
        }
        input.erase(0, 4 + length);
        std::string mapped = theGame().seatKey ? theGame().seatKey(key.seat, key.key) : key.seat == 1 ? key.key : std::string();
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

// Waits up to seconds for keys from the server.
void waitForKeys(double seconds) {
    if (seconds <= 0 || serverGone) return;
    pollfd p{fd, POLLIN, 0};
    timespec timeout{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
    ::ppoll(&p, 1, &timeout, nullptr);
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
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &stop, nullptr);  // no SA_RESTART: a wait ends
    origin = Clock::now();
    return true;
}

void roomPresent(const ScreenModel& display) {
    sendComputers();
    sendScreen(display);
    checkServer();
}

void roomWait(double until) {
    flushNotes();
    bool gotKeys = readKeys();
    checkServer();
    if (gotKeys) return;
    double left = until - roomNow();
    if (left <= 0) return;
    waitForKeys(left);
    readKeys();
    checkServer();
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
    sendMessage(encodeEnd(status));
    ::close(fd);
    fd = -1;
    return status;
}

const OptionRow ROOM_OPTIONS[] = {
    {.name = "room", .value = "FD", .help = "(the server's own) run one room on the socket FD",
     .take = [](const char* value) {
         double fd = -1;
         const bool whole = takeNumber("room", value, fd).empty() && fd >= 0 && fd <= 1 << 20 && fd == int(fd);
         roomSocket = whole ? int(fd) : -1;
         return whole ? std::string() : std::string("--room needs a descriptor");
     }},
};

}  // namespace

// ppoll sleeps to within the timer slack (50 us) of its deadline, well inside the pace
// a room keeps: its music waits are not spun, which was most of its CPU.
const Backend roomBackend = {.name = "room", .open = roomOpen, .present = roomPresent, .wait = roomWait,
                             .now = roomNow, .sound = roomSound, .timeOfDay = localTimeOfDay, .close = roomClose,
                             .chosenBy = "room", .preciseWait = true, .options = ROOM_OPTIONS};

}  // namespace zandrovia
