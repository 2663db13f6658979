// SPDX-License-Identifier: GPL-2.0-or-later
// The server (zandrovia-server, zandrovia --serve [HOST:]PORT): WebSocket connections through Boost.Beast, one
// child process per room, and the relay between them. The rooms, the seats, the limits
// and the counts live on one control thread in one io_context; each connection's socket
// work (TLS, WebSocket framing, reads and writes, which is most of the server's time)
// runs on one of --threads socket threads, and the two sides post to each other. With
// --threads 1 the control thread does it all. A room is a separate program run, so a
// fault in one game never reaches another room or the server.
//
// Sections: limits and state, client addresses, rooms, connections, static files, the listener.
//
// A connection: [TLS handshake] -> HTTP request -> either a file of the web build or
// the WebSocket upgrade -> HELLO (version) -> a seat in the room -> keys up, screens down.
// Whatever goes wrong with one connection closes that connection only, with a reason.
#include "console/core/core.h"
#include "console/core/messages.h"
#include "net/common/beast.h"
#include "net/common/net.h"
#include "console/room/protocol.h"
#include "net/common/url.h"

#include <boost/asio/local/stream_protocol.hpp>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ifaddrs.h>
#include <netdb.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zandrovia {

namespace {

using Clock = std::chrono::steady_clock;
using Message = std::shared_ptr<const std::string>;

// Limits and state ------------------------------------------------------------
constexpr int WATCHERS_PER_ROOM = 16;
constexpr double KEYS_PER_SECOND = 60;          // sustained, per connection
constexpr double KEY_BURST = 60;                // keys a connection may send at once
constexpr std::size_t QUEUE_BYTES_MAX = 1 << 20;// unsent bytes a connection may fall behind by
constexpr double QUEUE_AGE_MAX = 5;             // ... or seconds its oldest unsent message waits
constexpr double HTTP_TIMEOUT = 10;            // seconds for the request, at most --timeout
constexpr double HELLO_TIMEOUT = 5;             // seconds for the hello, at most --timeout
constexpr auto CLOSE_TIMEOUT = std::chrono::seconds(3);
constexpr std::size_t HTTP_HEADER_MAX = 8192;
constexpr auto CLOSE_UPDATE = websocket::close_code(4001);  // the client must update
constexpr auto CLOSE_STOPPED = websocket::close_code(4002);  // the room ended with the server: no seat to rejoin
constexpr double LONE_LINGER = 15;             // seconds an empty room lives that never had a second person
constexpr double ROOM_STALL = 1.5;             // seconds of a room's silence after which keys are dropped
constexpr double ROOM_HUNG = 5;                // ... after which it is killed
constexpr double ROOM_FIRST_WORD = 10;         // seconds a new room has to say its first word
constexpr auto ROOM_WATCH_STEP = std::chrono::milliseconds(250);
constexpr auto EXIT_WAIT = std::chrono::seconds(1);       // for a room's exit status once its socket closed
constexpr auto ACCEPT_PAUSE = std::chrono::milliseconds(250);  // out of descriptors: accepting rests this long
constexpr auto SUMMARY_EVERY = std::chrono::seconds(10);  // refusals are logged counted, this often
constexpr int SUMMARY_LINES = 20;              // lines of one summary at most
constexpr unsigned SOCKET_THREADS_MOST = 8;     // by default: past this the control thread is the limit

asio::io_context* io = nullptr;                 // the control thread's

// Work for another thread's io_context, gathered: one post (and one wake-up, which costs
// a system call) takes all that was given it while the thread was busy, not one each.
// What the control thread gives waits until it has done what it had to do now (every
// room message of one look at the sockets), so that a thread is woken once for them all.
struct Mailbox;
std::vector<Mailbox*> mailToPost;               // the control thread's, posted once it is through
bool mailPostDue = false;

struct Mailbox {
    asio::io_context& context;
    std::mutex lock;
    std::vector<std::function<void()>> waiting;
    bool called = false;                        // a runAll is posted, or due to be
    explicit Mailbox(asio::io_context& c) : context(c) {}

    void give(std::function<void()> work, bool fromControl) {
        bool call;
        {
            std::lock_guard<std::mutex> hold(lock);
            waiting.push_back(std::move(work));
            call = !called;
            called = true;
        }
        if (!call) return;
        if (!fromControl) return post();
        mailToPost.push_back(this);
        if (!std::exchange(mailPostDue, true))
            asio::post(*io, [] {
                mailPostDue = false;
                for (Mailbox* mail : std::exchange(mailToPost, {})) mail->post();
            });
    }
    void post() {
        asio::post(context, [this] { runAll(); });
    }
    void runAll() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard<std::mutex> hold(lock);
            batch.swap(waiting);
            called = false;
        }
        for (auto& work : batch) work();
    }
};

struct SocketThread {
    asio::io_context context{1};
    Mailbox mail{context};
};
std::vector<std::unique_ptr<SocketThread>> socketThreads;  // none: the control thread does the sockets too
std::unique_ptr<Mailbox> controlMail;           // to the control thread, from the socket threads
std::size_t nextSocketThread = 0;

// Where a new connection's socket work runs: the socket threads in turn.
asio::io_context& socketContext() {
    if (socketThreads.empty()) return *io;
    return socketThreads[nextSocketThread++ % socketThreads.size()]->context;
}

// The socket thread whose context runs this executor's work.
SocketThread* socketThreadOf(const asio::any_io_executor& executor) {
    auto& context = asio::query(executor, asio::execution::context);
    for (auto& thread : socketThreads)
        if (&thread->context == &context) return thread.get();
    return nullptr;
}
ssl::context* tls = nullptr;                    // the newest certificate: SIGHUP may bring another
std::string advertised;                         // ws://HOST:PORT as the server prints it
int connections = 0;
bool stopping = false;
bool draining = false;                          // SIGTERM: no new rooms, the running ones play on
int recordDir = -1;                             // --record DIR, opened at start: every room records into it
std::string recordDirName;

// A text for a log line or a JSON string: whatever is not printable ASCII is written
// as \xNN (\u00NN in JSON), so that no byte a client chose can forge a line or a field.
std::string escaped(std::string_view text, bool json) {
    std::string out;
    for (unsigned char c : text) {
        char hex[8];
        if (c >= 0x20 && c < 0x7f && !(json && (c == '"' || c == '\\'))) out += char(c);
        else if (json && (c == '"' || c == '\\')) out += {'\\', char(c)};
        else {
            std::snprintf(hex, sizeof hex, json ? "\\u%04x" : "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// RFC 3339 in UTC, to the millisecond.
std::string timestamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    int millis = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return text + ("." + std::string(3 - std::to_string(millis).size(), '0') + std::to_string(millis)) + "Z";
}

enum class Level { info, warn, error };

void vlog(Level level, const char* format, std::va_list args) {
    char buffer[2048];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    const char* name = level == Level::info ? "info" : level == Level::warn ? "warn" : "error";
    std::string line = netOptions.logJson ? "{\"time\":\"" + timestamp() + "\",\"level\":\"" + name + "\",\"msg\":\"" +
                                                escaped(buffer, true) + "\"}\n"
                                          : timestamp() + " " + name + " " + escaped(buffer, false) + "\n";
    std::fputs(line.c_str(), stderr);
}

void log(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    vlog(Level::info, format, args);
    va_end(args);
}

void warn(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    vlog(Level::warn, format, args);
    va_end(args);
}

void logError(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    vlog(Level::error, format, args);
    va_end(args);
}

// The server's log shows only the start of a room code: the code is the key to the room.
std::string shortCode(const std::string& code) { return code.substr(0, 4) + "..."; }

double secondsSince(Clock::time_point then) { return std::chrono::duration<double>(Clock::now() - then).count(); }

// Client addresses --------------------------------------------------------------
// What one address has of the server, so that one host cannot lock the others out.
struct AddressUse {
    int connections = 0;
    int roomsAlive = 0;                         // rooms it made that have not ended
    std::deque<Clock::time_point> roomsMade;    // in the last minute
    std::deque<Clock::time_point> refusals;     // its joins refused in the last minute
};
std::map<std::string, AddressUse> addresses;    // by address, without the port

// The address's use, its counts of the last minute brought up to date.
AddressUse& use(const std::string& ip) {
    AddressUse& u = addresses[ip];
    for (auto* times : {&u.roomsMade, &u.refusals})
        while (!times->empty() && secondsSince(times->front()) > 60) times->pop_front();
    return u;
}

void forgetIdle() {
    for (auto it = addresses.begin(); it != addresses.end();) {
        AddressUse& u = use(it->first);
        bool idle = u.connections == 0 && u.roomsAlive == 0 && u.roomsMade.empty() && u.refusals.empty();
        it = idle ? addresses.erase(it) : std::next(it);
    }
}

// Refusals are counted, and logged as one line per address and kind every SUMMARY_EVERY:
// a flood of guesses or connections cannot flood the log.
std::map<std::pair<std::string, std::string>, long> refusedCounts;  // (address, what) -> count

// What /metrics counts, since the start.
struct Counts {
    long joins = 0, roomStarts = 0, roomFailures = 0;
    std::atomic<long> bytesSent{0};             // added to on the socket threads
    std::map<std::string, long> refused;        // by kind
    long latePasses = 0;                        // of every room, as the rooms count them
} counts;

// The kind of a refusal, as /metrics names it, from the words the log gives it.
const char* refusalKind(const std::string& what) {
    // clang-format off
    static const struct { const char* words; const char* kind; } KINDS[] = {
        {"is full", "full"}, {"too many", "rate"}, {"hello", "bad_hello"}, {"no such room", "unknown_room"},
        {"restarting", "draining"}, {"too big", "oversized"}, {"requests (", "origin"},
    };
    // clang-format on
    for (const auto& k : KINDS)
        if (what.find(k.words) != std::string::npos) return k.kind;
    return "other";
}

void refused(const std::string& ip, const std::string& what) {
    ++refusedCounts[{ip, what}];
    ++counts.refused[refusalKind(what)];
}

void logRefusals() {
    int lines = 0;
    long more = 0;
    for (const auto& [key, count] : refusedCounts) {
        if (++lines > SUMMARY_LINES) {
            more += count;
            continue;
        }
        log("refused %ld %s from %s in the last %d s", count, key.second.c_str(), key.first.c_str(),
            int(SUMMARY_EVERY.count()));
    }
    if (more) log("refused %ld more from %zu more address(es) and kind(s)", more, refusedCounts.size() - SUMMARY_LINES);
    refusedCounts.clear();
}

void summarise(asio::steady_timer& timer) {
    timer.expires_after(SUMMARY_EVERY);
    timer.async_wait([&timer](beast::error_code ec) {
        if (ec) return;
        logRefusals();
        forgetIdle();
        summarise(timer);
    });
}

std::string newRoomCode() {
    uint8_t bytes[10];  // 80 bits, 16 characters of base 32
    std::size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) got += std::size_t(n);
        else if (errno != EINTR) {
            log("no random numbers from the system");
            std::exit(1);
        }
    }
    return roomCodeOf(netOptions.serverId, bytes);  // a proxy in front of several servers routes by the id
}

// A limit of the protocol, never longer than --timeout.
std::chrono::milliseconds seconds(double limit) {
    return std::chrono::milliseconds(long(std::min(limit, netOptions.timeout) * 1000));
}

// What a room needs of a connection.
struct Peer {
    virtual ~Peer() = default;
    virtual void send(const Message& message) = 0;
    virtual void finish(websocket::close_code code, const std::string& reason) = 0;
    int seat = 0;                               // 1..4, 0 watching
    std::string name;                           // as the name rule kept it: "" when none was given
    std::string toldWhy, toldState;             // the last notices of watching and of the room's state it got
    void tell(int kind, const std::string& text) {
        send(std::make_shared<const std::string>(encodeNotice(kind, text)));
    }
};

// A seat's secret: 128 bits from the system, in hex. It is never logged.
std::string newSeatToken() {
    uint8_t bytes[SEAT_TOKEN_LENGTH / 2];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) got += std::size_t(n);
        else if (errno != EINTR) {
            log("no random numbers from the system");
            std::exit(1);
        }
    }
    std::string token;
    for (uint8_t b : bytes) token += {"0123456789abcdef"[b >> 4], "0123456789abcdef"[b & 15]};
    return token;
}

// Rooms -----------------------------------------------------------------------

struct Room;
std::map<std::string, std::shared_ptr<Room>> rooms;
std::map<pid_t, std::shared_ptr<Room>> processes;  // rooms whose process has not been reaped

// In words, how a room's process ended.
std::string exitCause(int status, bool started) {
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    if (!started) return "it could not start (status " + std::to_string(WEXITSTATUS(status)) + ")";
    return "it failed with status " + std::to_string(WEXITSTATUS(status));
}

struct Room : std::enable_shared_from_this<Room> {
    std::string code;
    pid_t pid = -1;
    asio::local::stream_protocol::socket socket;
    asio::steady_timer linger;
    ScreenModel model;                          // the screen as the room last sent it
    bool haveScreen = false;
    bool ended = false;                         // the game ended, or the room is gone
    std::vector<std::shared_ptr<Peer>> peers;
    bool seated[SEATS + 1] = {};
    bool computer[SEATS + 1] = {};              // the computer plays this player: no seat for joiners
    std::string input;                          // bytes from the room not yet a whole frame
    std::deque<std::string> outbox;             // frames to the room the socket did not take at once
    std::string maker;                          // the address that made it
    bool recording = false;
    bool hadSecond = false;                     // two people were in it at once
    Clock::time_point heard = Clock::now();     // the room's last message (its start before the first)
    bool heardAny = false;
    asio::steady_timer watchdog;
    bool socketClosed = false, stoppedByServer = false;
    std::optional<int> exitStatus;              // once reaped
    long keysDropped = 0;
    long latePasses = 0;                        // its own count of passes more than 2 ms late
    bool isPublic = false;                      // made with /new?public on a server with --lobby
    // Seats: a dropped seat waits --hold-seat seconds for its token; while seat 1 is
    // empty the lowest seated person drives the menus.
    std::string phase = "menus";                // "menus" or "match", as the room last said
    int playersChosen = 2;
    std::string seatToken[SEATS + 1];
    Clock::time_point heldUntil[SEATS + 1] = {};
    asio::steady_timer holdEnds{*io};           // the room's line says when a held seat is free
    int driver = 1;

    Room(std::string c, int fd, std::string by)
        : code(std::move(c)), socket(*io), linger(*io), maker(std::move(by)), watchdog(*io) {
        socket.assign(asio::local::stream_protocol(), fd);
        beast::error_code ignored;
        socket.non_blocking(true, ignored);     // read and written as far as it goes, then waited on
        for (int s = 1; s <= SEATS; ++s) computer[s] = options.computer[s] != 0;  // until the room says otherwise
        ++use(maker).roomsAlive;
    }

    void start() {
        readMore();
        waitForPlayers();
        watch();
    }

    void stop(int sig) {
        if (pid > 0 && !exitStatus) ::kill(pid, sig);
        stoppedByServer = true;
    }

    // A room that says nothing for ROOM_HUNG seconds has hung (its heartbeat keeps a calm
    // one talking): it is killed and its players told.
    void watch() {
        watchdog.expires_after(ROOM_WATCH_STEP);
        std::weak_ptr<Room> weak = shared_from_this();
        watchdog.async_wait([weak](beast::error_code ec) {
            auto room = weak.lock();
            if (ec || !room || room->ended) return;
            beast::error_code ignored;
            if (room->socket.available(ignored) > 0) room->heard = Clock::now();  // said, not yet read
            if (secondsSince(room->heard) > (room->heardAny ? ROOM_HUNG : ROOM_FIRST_WORD)) {
                log("room %s stopped responding (silent for %.1f s; %ld key(s) dropped): killed",
                    shortCode(room->code).c_str(), secondsSince(room->heard), room->keysDropped);
                ++counts.roomFailures;
                room->stop(SIGKILL);
                return room->end(websocket::close_code::going_away, "the game stopped responding");
            }
            room->watch();
        });
    }

    // The socket closed: the process ended or is ending; its exit status tells the players why.
    void socketGone() {
        if (ended || socketClosed) return;
        socketClosed = true;
        if (exitStatus) return endWithCause();
        linger.cancel();
        linger.expires_after(EXIT_WAIT);
        std::weak_ptr<Room> weak = shared_from_this();
        linger.async_wait([weak](beast::error_code ec) {
            if (auto room = weak.lock(); !ec && room) room->gone("the game stopped");
        });
    }

    void exited(int status) {
        exitStatus = status;
        if (socketClosed) endWithCause();
    }

    void endWithCause() {
        int status = *exitStatus;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return gone("the game stopped");
        gone("the game stopped: " + exitCause(status, haveScreen));
    }

    void broadcast(std::string_view bytes) {
        auto message = std::make_shared<const std::string>(bytes);
        for (auto peers_ = peers; auto& peer : peers_) peer->send(message);
    }

    // One wake-up takes every frame the room has sent since the last: a pass sends a
    // screen, notes and counts together, and each handler run on the control thread
    // delays every key and screen behind it.
    static constexpr std::size_t READ_AT_ONCE = 65536;  // then the other rooms have their turn

    void readMore() {
        auto self = shared_from_this();
        socket.async_wait(asio::socket_base::wait_read, [this, self](beast::error_code ec) {
            if (ec || ended) return socketGone();
            static char chunk[16384];           // the control thread's: read into it and used at once
            for (std::size_t taken = 0; taken < READ_AT_ONCE;) {
                std::size_t n = socket.read_some(asio::buffer(chunk), ec);
                if (ec == asio::error::would_block) break;
                if (ec) return takeFrames() ? socketGone() : void();
                input.append(chunk, n);
                taken += n;
            }
            if (takeFrames()) readMore();
        });
    }

    // The whole frames of input, in order; false when the room is done with.
    bool takeFrames() {
        std::size_t at = 0;
        while (input.size() - at >= 4) {
            const auto* h = reinterpret_cast<const uint8_t*>(input.data() + at);
            uint32_t length = uint32_t(h[0]) | uint32_t(h[1]) << 8 | uint32_t(h[2]) << 16 | uint32_t(h[3]) << 24;
            if (length == 0 || length > SERVER_MESSAGE_MAX)
                return broken("a frame of " + std::to_string(length) + " bytes");
            if (input.size() - at < 4 + length) break;
            if (heardAny && secondsSince(heard) > ROOM_STALL)
                log("room %s answered again after %.1f s of silence; %ld key(s) to it dropped", shortCode(code).c_str(),
                    secondsSince(heard), keysDropped);
            keysDropped = 0;
            heard = Clock::now();
            heardAny = true;
            if (!relay(std::string_view(input).substr(at + 4, length))) return false;
            at += 4 + length;
        }
        input.erase(0, at);
        return true;
    }

    // Checks what the room sent, keeps the screen for later joiners, passes it on.
    bool relay(std::string_view body) {
        std::string error;
        uint8_t type = uint8_t(body[0]);
        if (type == MSG_SCREEN) {
            if (!applyScreen(body, model, error)) return broken(error);
            haveScreen = true;
        } else if (type == MSG_NOTES) {
            std::vector<NetNote> notes;
            if (!decodeNotes(body, notes, error)) return broken(error);
        } else if (type == MSG_COMPUTERS) {
            unsigned players = 0;
            if (!decodeComputers(body, players, error)) return broken(error);
            for (int s = 1; s <= SEATS; ++s) computer[s] = players >> s & 1;
            tellSeats();
            return true;  // the server's own: clients never see it
        } else if (type == MSG_ROOM_STATE) {
            RoomState state;
            if (!decodeRoomState(body, state, error)) return broken(error);
            phase = state.phase == PHASE_MATCH ? "match" : state.phase == PHASE_ENDED ? "ended" : "menus";
            playersChosen = state.players;
            tellSeats();
            return true;
        } else if (type == MSG_HEARTBEAT) {
            return decodeHeartbeat(body, error) || broken(error);
        } else if (type == MSG_LATE_PASSES) {
            uint32_t passes = 0;
            if (!decodeLatePasses(body, passes, error)) return broken(error);
            counts.latePasses += passes;
            latePasses += passes;
            return true;
        } else if (type == MSG_RECORDING_STOPPED) {
            // The room shows it its players on their screen; the log names the file.
            std::string why;
            if (!decodeRecordingStopped(body, why, error)) return broken(error);
            if (recording)
                log("room %s stopped recording to %s/%s.rec: %s", shortCode(code).c_str(), recordDirName.c_str(),
                    shortCode(code).c_str(), why.c_str());
            return true;
        } else if (type == MSG_END) {
            int status = 0;
            if (!decodeEnd(body, status, error)) return broken(error);
            broadcast(body);
            end(websocket::close_code::normal, "the game has ended");
            return false;
        } else {
            return broken("unknown message type " + std::to_string(type));
        }
        broadcast(body);
        return true;
    }

    bool broken(const std::string& why) {
        warn("room %s broke the protocol (%s): stopped", shortCode(code).c_str(), why.c_str());
        ++counts.roomFailures;
        stop(SIGTERM);
        gone("the game failed");
        return false;
    }

    void gone(const std::string& why) {
        if (!ended) end(websocket::close_code::going_away, why);
    }

    void end(websocket::close_code code_, const std::string& why) {
        if (ended) return;
        ended = true;
        log("room %s ended: %s", shortCode(code).c_str(), why.c_str());
        linger.cancel();
        watchdog.cancel();
        holdEnds.cancel();
        --use(maker).roomsAlive;
        for (auto peers_ = peers; auto& peer : peers_) peer->finish(code_, why);
        peers.clear();
        beast::error_code ignored;
        socket.close(ignored);
        std::string key = code;
        rooms.erase(key);  // may destroy this; nothing touches it after
    }

    bool held(int s) const { return Clock::now() < heldUntil[s]; }

    // Returns the seat given (0 watching), or -1 when the room is full. A player the
    // computer plays is no seat; one who sits at a player made a computer keeps the seat.
    // A token gets its own seat back whenever that is empty; without it a held seat is
    // never given. back: the seat came with its token.
    int join(const std::shared_ptr<Peer>& peer, bool watch, const std::string& token, bool& back) {
        int seat = 0;
        back = false;
        if (!watch && validSeatToken(token))
            for (int s = 1; s <= SEATS; ++s)  // every seat compared: the time tells nothing
                if (sameToken(token, seatToken[s]) && !seated[s] && seat == 0) seat = s;
        back = seat != 0;
        for (int s = 1; s <= SEATS && !watch && seat == 0; ++s)
            if (!seated[s] && !computer[s] && !held(s)) seat = s;
        if (seat != 0 && !back) seatToken[seat] = newSeatToken();
        if (seat != 0) heldUntil[seat] = {};
        if (seat == 0) {
            int watchers = 0;
            for (auto& p : peers) watchers += p->seat == 0;
            if (watchers >= WATCHERS_PER_ROOM) return -1;
        }
        seated[seat] = seat != 0;
        peer->seat = seat;
        peers.push_back(peer);
        hadSecond = hadSecond || peers.size() > 1;
        linger.cancel();
        return seat;
    }

    // Everyone in the room hears who is in it whenever someone comes or goes.
    void sendRoster() {
        std::vector<RosterEntry> everyone;
        for (const auto& p : peers) everyone.push_back({p->seat, p->name});
        broadcast(encodeRoster(everyone));
    }

    // A seat given up (the client closed with 1000) is free at once, its token void; a
    // dropped one (a lost connection, a page reloaded) is held.
    void leave(Peer* peer, bool givenUp) {
        for (auto it = peers.begin(); it != peers.end(); ++it)
            if (it->get() == peer) {
                if (peer->seat) seated[peer->seat] = false;
                if (peer->seat && givenUp) seatToken[peer->seat].clear();
                if (peer->seat && !givenUp && netOptions.holdSeat > 0)
                    heldUntil[peer->seat] = Clock::now() + std::chrono::milliseconds(long(netOptions.holdSeat * 1000));
                peers.erase(it);
                break;
            }
        if (ended) return;
        if (peers.empty()) waitForPlayers();
        else sendRoster();
        seatsChanged();
        watchHolds();
    }

    // The room's line changes when the first seat still held is free.
    void watchHolds() {
        Clock::time_point next = Clock::time_point::max();
        for (int s = 1; s <= SEATS; ++s)
            if (held(s)) next = std::min(next, heldUntil[s]);
        if (next == Clock::time_point::max()) return;
        holdEnds.expires_at(next + std::chrono::milliseconds(1));
        std::weak_ptr<Room> weak = shared_from_this();
        holdEnds.async_wait([weak](beast::error_code ec) {
            if (auto room = weak.lock(); !ec && room && !room->ended) {
                room->tellSeats();
                room->watchHolds();
            }
        });
    }

    // Someone came or went: who drives the menus, and what the room's line says.
    void seatsChanged() {
        int now = 1;
        for (int s = 2; s <= SEATS && !seated[1] && now == 1; ++s)
            if (seated[s]) now = s;
        if (now != driver) {
            int was = driver;
            driver = now;
            toRoom(frame(encodeHost(now)));
            for (auto& p : peers) {
                if (p->seat == now && now != 1) p->tell(NOTICE_SAY, "You drive the menus while player 1 is away.");
                if (p->seat == was && now == 1) p->tell(NOTICE_SAY, "Player 1 is back and drives the menus.");
            }
        }
        tellSeats();
    }

    // The room's line for every client, and why a seated person's player does not play.
    std::string stateLine() const {
        bool match = phase == "match";
        std::string line = match ? "Match of " + std::to_string(playersChosen) + " players:" : std::string("Menus:");
        for (int s = 1; s <= (match ? playersChosen : SEATS); ++s)
            line += std::string(s > 1 ? "," : "") + " " + std::to_string(s) + " " +
                    (computer[s] ? "computer"
                     : seated[s] ? "person"
                     : held(s)   ? "away"
                                 : "free");
        return line + ".";
    }

    void tellSeats() {
        if (ended) return;
        std::string line = stateLine();
        for (auto peers_ = peers; auto& p : peers_) {
            int s = p->seat;
            std::string why = s == 0 ? ""
                              : computer[s]
                                  ? "You are watching: player " + std::to_string(s) + " is played by the computer."
                              : phase == "match" && s > playersChosen
                                  ? "You are watching: this match has " + std::to_string(playersChosen) + " players."
                                  : "";
            if (why != p->toldWhy && !why.empty()) p->tell(NOTICE_SAY, why);
            p->toldWhy = why;
            if (line != p->toldState) p->tell(NOTICE_STATE, line);
            p->toldState = line;
        }
    }

    // An empty room lives on for a while, so that a lost player can come back; one that
    // nobody else ever joined, not for long: rooms made and left cost a process each.
    void waitForPlayers() {
        double wait = hadSecond ? netOptions.linger : std::min(netOptions.linger, LONE_LINGER);
        linger.expires_after(std::chrono::milliseconds(long(wait * 1000)));
        std::weak_ptr<Room> weak = shared_from_this();
        linger.async_wait([weak](beast::error_code ec) {
            auto room = weak.lock();
            if (ec || !room || !room->peers.empty()) return;
            room->stop(SIGTERM);
            room->end(websocket::close_code::going_away, "the room was empty");
        });
    }

    // Keys to a room that has gone quiet are dropped, not saved up to play out at once.
    void sendKey(int seat, const std::string& key) {
        if (secondsSince(heard) > ROOM_STALL) {
            ++keysDropped;
            return;
        }
        toRoom(frame(encodeSeatKey(seat, key)));
    }

    // A held key's down may be dropped like any key; its up never is, or the room would
    // repeat it for good.
    void sendHeld(int seat, const std::string& key, bool down) {
        if (down && secondsSince(heard) > ROOM_STALL) {
            ++keysDropped;
            return;
        }
        toRoom(frame(encodeSeatHeld(seat, key, down)));
    }

    // A key goes into the room's socket at once: waiting for the control thread to come
    // round to a write's completion first held keys back by a few passes under load.
    // Only what the socket does not take waits, in order; a failed write is told by the
    // asynchronous one, whose handler may end the room.
    void toRoom(std::string bytes) {
        if (outbox.empty() && !ended) {
            beast::error_code ec;
            std::size_t n = socket.write_some(asio::buffer(bytes), ec);
            if (!ec && n == bytes.size()) return;
            if (!ec) bytes.erase(0, n);
        }
        outbox.push_back(std::move(bytes));
        if (outbox.size() == 1) writeNext();
    }

    void writeNext() {
        auto self = shared_from_this();
        asio::async_write(socket, asio::buffer(outbox.front()), [this, self](beast::error_code ec, std::size_t) {
            if (ec) return gone("the game stopped");
            outbox.pop_front();
            if (!outbox.empty()) writeNext();
        });
    }
};

const char* const LEVEL_NAMES[] = {"", "easy", "normal", "hard", "random"};  // as --computer and --level name them

// The options of play every room is started with: the server's --computer and --level.
std::vector<std::string> roomPlayOptions() {
    std::string list;
    for (int p = 1; p <= SEATS; ++p)
        if (options.computer[p] >= 1 && options.computer[p] <= 4)
            list += (list.empty() ? "" : ",") + std::to_string(p) + ":" + LEVEL_NAMES[options.computer[p]];
    std::vector<std::string> out = {"--no-config"};  // a room plays as the server says, not as a file at home
    if (!dataOption.empty()) out.insert(out.end(), {"--data", dataOption});
    if (!list.empty()) out.insert(out.end(), {"--computer", list});
    constexpr int NORMAL = 2;  // the room's own default
    if (options.level >= 1 && options.level <= 3 && options.level != NORMAL)
        out.insert(out.end(), {"--level", LEVEL_NAMES[options.level]});
    return out;
}

// The room's recording, a new file named by its code in --record DIR: never one that is
// there already, never through a link. -1 (and errno) when it cannot be made.
int createRecording(const std::string& code) {
    return ::openat(recordDir, (code + ".rec").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

const char* gamePath = "/proc/self/exe";  // what a room runs: --game, or this program

// Starts a room: the game with --room on one end of a socket pair, and with
// --record on descriptor 4 when the server records.
std::shared_ptr<Room> startRoom(const std::string& maker) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
    std::string code = newRoomCode();
    while (rooms.count(code)) code = newRoomCode();
    int recording = -1;
    if (recordDir >= 0 && (recording = createRecording(code)) < 0) {
        log("cannot make a recording in %s: %s; no room started", recordDirName.c_str(), std::strerror(errno));
        ::close(pair[0]);
        ::close(pair[1]);
        return nullptr;
    }
    std::vector<std::string> args = {"zandrovia", "--room", "3"};
    if (recording >= 0) args.insert(args.end(), {"--record", "/proc/self/fd/4"});
    for (std::string& option : roomPlayOptions()) args.push_back(std::move(option));
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pair[0]);
        ::close(pair[1]);
        if (recording >= 0) {
            ::close(recording);
            ::unlinkat(recordDir, (code + ".rec").c_str(), 0);  // no room, no recording
        }
        return nullptr;
    }
    if (pid == 0) {
        // The child keeps only the standard streams, its end of the pair as fd 3 and its
        // recording as fd 4; each moves above both places first, so neither lands on the other.
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
        }
        int socketFd = ::fcntl(pair[1], F_DUPFD, 5);
        int recordFd = recording >= 0 ? ::fcntl(recording, F_DUPFD, 5) : -1;
        if (socketFd < 0 || (recording >= 0 && recordFd < 0)) ::_exit(127);
        ::dup2(socketFd, 3);
        if (recordFd >= 0) ::dup2(recordFd, 4);
        ::close_range(recordFd >= 0 ? 5 : 4, ~0U, 0);
        ::signal(SIGPIPE, SIG_DFL);
        ::execv(gamePath, argv.data());
        ::_exit(127);
    }
    ::close(pair[1]);
    if (recording >= 0) ::close(recording);
    auto room = std::make_shared<Room>(code, pair[0], maker);
    room->pid = pid;
    room->recording = recording >= 0;
    use(maker).roomsMade.push_back(Clock::now());
    rooms[code] = room;
    processes[pid] = room;
    ++counts.roomStarts;
    room->start();
    if (recording >= 0)
        log("room %s started (process %d), recording to %s/%s.rec; %zu room(s)", shortCode(code).c_str(), int(pid),
            recordDirName.c_str(), shortCode(code).c_str(), rooms.size());
    else log("room %s started (process %d); %zu room(s)", shortCode(code).c_str(), int(pid), rooms.size());
    return room;
}

// Static files ----------------------------------------------------------------
// The web build, read once at start: a request names one of these files or nothing.
// Each is kept gzipped too where that is smaller, made once here rather than at every
// request or in the build, so that any --web folder is served compressed.
struct WebFile {
    std::string body, gzipped;                  // gzipped: "" when it would not be smaller
    const char* type;
    std::string etag;                           // of body; gzipped's is it with -gz
};
std::map<std::string, WebFile> webFiles;

std::string gzip(const std::string& in) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return "";
    std::string out(deflateBound(&z, uLong(in.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return result == Z_STREAM_END && out.size() < in.size() ? out : "";
}

std::string etagOf(const std::string& body) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : body) hash = (hash ^ c) * 1099511628211ull;
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

const char* contentType(const std::string& name) {
    // clang-format off
    static const struct { const char* ext; const char* type; } TYPES[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".wasm", "application/wasm"},
        {".css", "text/css"}, {".png", "image/png"}, {".ico", "image/x-icon"}, {".json", "application/json"},
        {".data", "application/octet-stream"}, {".txt", "text/plain; charset=utf-8"},
        {".map", "application/octet-stream"},  // the stage file, KORVAX.MAP
    };
    // clang-format on
    for (const auto& t : TYPES) {
        std::size_t length = std::strlen(t.ext);
        if (name.size() > length && beast::iequals(beast::string_view(name).substr(name.size() - length), t.ext))
            return t.type;
    }
    return nullptr;
}

// The page's link to its source, as the page was built or as --source-url says (its
// characters are checked to need no escaping in an attribute).
void pointToSource(std::string& page) {
    const std::string mark = "<a id=\"source\" href=\"";
    std::size_t at = page.find(mark);
    if (netOptions.sourceUrl.empty() || at == std::string::npos) return;
    at += mark.size();
    std::size_t end = page.find('"', at);
    if (end != std::string::npos) page.replace(at, end - at, netOptions.sourceUrl);
}

void loadWebFiles(const std::filesystem::path& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        const char* type = contentType(name);
        if (!type || name[0] == '.' || !entry.is_regular_file(ec) || entry.file_size(ec) > (64u << 20)) continue;
        if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") !=
            std::string::npos)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) continue;
        if (name == "index.html") pointToSource(body);
        std::string packed = std::strcmp(type, "image/png") == 0 ? "" : gzip(body);
        std::string etag = etagOf(body);
        webFiles[name] = WebFile{std::move(body), std::move(packed), type, std::move(etag)};
    }
    if (!webFiles.empty()) log("serving %zu file(s) of the web build from %s", webFiles.size(), dir.c_str());
}

std::filesystem::path webDir;                   // where the page's files were read, read again on SIGHUP

void loadPage() {
    webFiles.clear();
    if (!netOptions.web.empty()) return loadWebFiles(webDir = netOptions.web);
    // The page is found as the game finds its data: the first web/ with an index.
    std::string tried;
    for (const std::string& folder : dataFolders()) {
        std::error_code ec;
        tried += (tried.empty() ? "" : ", ") + folder + "/web";
        if (std::filesystem::is_regular_file(folder + "/web/index.html", ec))
            return loadWebFiles(webDir = folder + "/web");
    }
    webDir = tried;
}

// Whether the request's Accept-Encoding takes gzip (not "gzip;q=0").
bool acceptsGzip(beast::string_view accept) {
    std::string text = std::string(accept);
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t start = 0; start < text.size();) {
        std::size_t comma = std::min(text.find(',', start), text.size());
        std::string item = text.substr(start, comma - start);
        start = comma + 1;
        item.erase(0, item.find_first_not_of(' '));
        std::string coding = item.substr(0, item.find_first_of("; "));
        if (coding != "gzip" && coding != "*") continue;
        std::size_t q = item.find("q=");
        return q == std::string::npos || std::strtod(item.c_str() + q + 2, nullptr) > 0;
    }
    return false;
}

// Connections -----------------------------------------------------------------

// The names the server answers to: its bind address, the loopback names, the machine's
// name and --allow-host. A page of another site that a DNS name was turned to point
// here (DNS rebinding) names its own host, and is refused.
std::vector<std::string> knownHosts;
std::vector<std::string> allowedHosts;         // --allow-host: a page from one of these may join too

std::string lowered(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void learnHosts(const std::string& bindHost) {
    knownHosts = {"localhost", lowered(bindHost)};
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) == 0 && name[0]) knownHosts.push_back(lowered(name));
    for (std::size_t start = 0; start < netOptions.allowHosts.size();) {
        std::size_t comma = std::min(netOptions.allowHosts.find(',', start), netOptions.allowHosts.size());
        if (comma > start) allowedHosts.push_back(lowered(netOptions.allowHosts.substr(start, comma - start)));
        start = comma + 1;
    }
    knownHosts.insert(knownHosts.end(), allowedHosts.begin(), allowedHosts.end());
}

// --trust-proxy: the peers whose forwarded headers are believed, as blocks of addresses.
struct Block {
    asio::ip::address_v6 base;                  // an IPv4 address as v4-mapped
    int bits = 128;
};
std::vector<Block> trusted;

asio::ip::address_v6 asV6(const asio::ip::address& a) {
    return a.is_v4() ? asio::ip::make_address_v6(asio::ip::v4_mapped, a.to_v4()) : a.to_v6();
}

bool inBlock(const asio::ip::address& a, const Block& block) {
    auto x = asV6(a).to_bytes(), y = block.base.to_bytes();
    for (int bit = 0; bit < block.bits; ++bit) {
        int mask = 0x80 >> (bit % 8);
        if ((x[bit / 8] & mask) != (y[bit / 8] & mask)) return false;
    }
    return true;
}

bool trustedPeer(const asio::ip::address& a) {
    return std::any_of(trusted.begin(), trusted.end(), [&](const Block& b) { return inBlock(a, b); });
}

bool trustedPeer(const std::string& text) {
    beast::error_code ec;
    auto a = asio::ip::make_address(text, ec);
    return !ec && trustedPeer(a);
}

// "" when every ADDR[/BITS] of the list is one, or the one that is not.
std::string learnTrusted(const std::string& list) {
    for (std::size_t start = 0; start < list.size();) {
        std::size_t comma = std::min(list.find(',', start), list.size());
        std::string item = list.substr(start, comma - start);
        start = comma + 1;
        std::size_t slash = item.find('/');
        beast::error_code ec;
        auto a = asio::ip::make_address(item.substr(0, slash), ec);
        if (ec) return item;
        int most = a.is_v4() ? 32 : 128;
        char* end = nullptr;
        long bits = slash == std::string::npos ? most : std::strtol(item.c_str() + slash + 1, &end, 10);
        if (slash != std::string::npos && (end == item.c_str() + slash + 1 || *end || bits < 0 || bits > most))
            return item;
        trusted.push_back({asV6(a), int(bits) + (a.is_v4() ? 96 : 0)});
    }
    return "";
}

// A node of Forwarded (for="[2001:db8::1]:4711", 192.0.2.1) or X-Forwarded-For: its
// address alone, or "" when it names none (unknown, _hidden, garbage).
std::string forwardedAddress(std::string node) {
    auto trim = [](std::string& t) {
        t.erase(0, t.find_first_not_of(" \t\""));
        t.erase(t.find_last_not_of(" \t\"") + 1);
    };
    trim(node);
    if (!node.empty() && node[0] == '[') node = node.substr(1, node.find(']') - 1);
    else if (node.find(':') == node.rfind(':')) node = node.substr(0, node.find(':'));  // v4:port
    beast::error_code ec;
    auto a = asio::ip::make_address(node, ec);
    if (ec) return "";
    if (a.is_v6() && a.to_v6().is_v4_mapped()) a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
    return a.to_string();
}

// What a trusted proxy says of the client: the nearest address of the chain that is
// not itself a trusted proxy, the scheme and the Host the client used.
struct Forwarded {
    std::string address, proto, host;
};

std::vector<std::string> splitList(const std::string& text, char by) {
    std::vector<std::string> out;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t at = std::min(text.find(by, start), text.size());
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return out;
}

template <class Request> std::string allOf(const Request& request, beast::string_view name) {
    std::string joined;
    for (auto [it, end] = request.equal_range(name); it != end; ++it)
        joined += (joined.empty() ? "" : ",") + std::string(it->value());
    return joined;
}

template <class Request> Forwarded forwardedBy(const Request& request) {
    Forwarded out;
    std::vector<std::string> chain;
    if (std::string standard = allOf(request, "Forwarded"); !standard.empty()) {
        for (const std::string& element : splitList(standard, ',')) {
            std::string node;
            for (std::string pair : splitList(element, ';')) {
                pair.erase(0, pair.find_first_not_of(" \t"));
                std::string name = lowered(pair.substr(0, pair.find('=')));
                std::string value = pair.find('=') == std::string::npos ? "" : pair.substr(pair.find('=') + 1);
                if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
                if (name == "for") node = value;
                else if (name == "proto") out.proto = lowered(value);
                else if (name == "host") out.host = value;
            }
            chain.push_back(node);
        }
    } else {
        chain = splitList(allOf(request, "X-Forwarded-For"), ',');
        if (auto proto = splitList(allOf(request, "X-Forwarded-Proto"), ','); !proto.back().empty())
            out.proto = lowered(proto.back());
        if (auto host = splitList(allOf(request, "X-Forwarded-Host"), ','); !host.back().empty())
            out.host = host.back();
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        std::string a = forwardedAddress(*it);
        if (a.empty()) break;                   // past a node it cannot read, nothing is believed
        out.address = a;
        if (!trustedPeer(a)) break;
    }
    for (std::string* field : {&out.proto, &out.host}) {
        field->erase(0, field->find_first_not_of(" \t"));
        field->erase(field->find_last_not_of(" \t") + 1);
    }
    if (out.proto != "http" && out.proto != "https") out.proto.clear();
    return out;
}

struct HostPort {
    std::string host;   // lower case, without brackets or a final dot
    std::string port;   // "" when not given
};

// "name:port", "[v6]:port", "name"; false when it is none of these.
bool splitHostPort(const std::string& text, HostPort& out) {
    std::string rest = lowered(text);
    if (!rest.empty() && rest[0] == '[') {
        std::size_t close = rest.find(']');
        if (close == std::string::npos) return false;
        out.host = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return false;
        out.port = rest.empty() ? "" : rest.substr(1);
    } else {
        std::size_t colon = rest.find(':');
        if (colon != rest.rfind(':')) return false;  // a bare IPv6 address is not a Host
        out.host = rest.substr(0, colon);
        out.port = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    if (!out.host.empty() && out.host.back() == '.') out.host.pop_back();
    if (out.host.empty() || out.host.find_first_of("/?#@ \t") != std::string::npos) return false;
    return out.port.find_first_not_of("0123456789") == std::string::npos;
}

// An address written out cannot be rebound; a name must be one the server knows.
bool knownHost(const std::string& host) {
    beast::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec || std::find(knownHosts.begin(), knownHosts.end(), host) != knownHosts.end();
}

// "" when the request may be answered, or why not. A page may join only if it came from
// this server (its Origin is the Host it asks), a native client sends no Origin.
// Behind a trusted proxy (via), the Host and scheme the client used are the proxy's word.
HostPort publicHost;                            // of --public-url; port "" when none given
std::string publicScheme;

std::string hostProblem(const http::request<http::empty_body>& request, const Forwarded* via) {
    HostPort host;
    bool secure = tls != nullptr;
    if (via && !via->host.empty()) {
        if (!splitHostPort(via->host, host)) return "one Host, please";
    } else if (request.count(http::field::host) != 1 || !splitHostPort(std::string(request[http::field::host]), host)) {
        return "one Host, please";
    }
    if (via && !via->proto.empty()) secure = via->proto == "https";
    // A trusted proxy may have rewritten Host: then a page must come from the public address.
    bool rewritten = via && via->host.empty() && !knownHost(host.host);
    if (!rewritten && !knownHost(host.host)) return "not a name of this server";
    std::size_t origins = request.count(http::field::origin);
    if (origins == 0) return "";
    if (origins > 1) return "one Origin, please";
    std::string origin = lowered(std::string(request[http::field::origin]));
    std::string scheme = origin.substr(0, origin.find("://"));
    if ((scheme != "http" && scheme != "https") || origin.size() == scheme.size())
        return "pages of other sites may not join";
    HostPort from;
    if (!splitHostPort(origin.substr(scheme.size() + 3), from)) return "pages of other sites may not join";
    const char* defaultPort = scheme == "https" ? "443" : "80";
    if (from.port.empty()) from.port = defaultPort;
    if (host.port.empty()) host.port = secure ? "443" : "80";
    if (!rewritten && from.host == host.host && from.port == host.port) return "";
    if (!publicScheme.empty() && scheme == publicScheme && from.host == publicHost.host &&
        from.port == (publicHost.port.empty() ? defaultPort : publicHost.port))
        return "";
    if (std::find(allowedHosts.begin(), allowedHosts.end(), from.host) != allowedHosts.end()) return "";
    return "pages of other sites may not join";
}

// What a room holds now, for /healthz and /metrics.
struct Census {
    std::size_t rooms = 0;
    int clients = 0, watchers = 0;
};

Census census() {
    Census c;
    c.rooms = rooms.size();
    for (const auto& [code, room] : rooms)
        for (const auto& peer : room->peers) (peer->seat ? c.clients : c.watchers) += 1;
    return c;
}

std::string healthText() {
    Census c = census();
    long free = draining ? 0 : std::max(0L, long(netOptions.maxRooms) - long(c.rooms));
    return std::string("{\"status\":\"") + (draining ? "draining" : "ok") + "\",\"version\":\"" +
           escaped(PROGRAM_VERSION, true) + "\",\"rooms\":" + std::to_string(c.rooms) +
           ",\"clients\":" + std::to_string(c.clients) + ",\"watchers\":" + std::to_string(c.watchers) +
           ",\"free_rooms\":" + std::to_string(free) + "}\n";
}

// A JSON string of text that is valid UTF-8 (names, as the name rule keeps them): the
// quotes, backslashes and controls escaped, everything else as it is.
std::string jsonText(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        char hex[8];
        if (c == '"' || c == '\\') out += {'\\', char(c)};
        else if (c < 0x20 || c == 0x7f) {
            std::snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
        } else out += char(c);
    }
    return out + "\"";
}

// GET /rooms with --lobby: the public rooms, at most --max-rooms of them.
std::string lobbyText() {
    std::string out = "[";
    for (const auto& [code, room] : rooms) {
        if (!room->isPublic || room->ended) continue;
        std::string players;
        int watchers = 0, free = 0;
        for (int s = 1; s <= SEATS; ++s) {
            free += !room->seated[s] && !room->computer[s] && !room->held(s);  // a held seat waits for its own
            for (const auto& peer : room->peers)
                if (peer->seat == s)
                    players +=
                        std::string(players.empty() ? "" : ",") + "{\"seat\":" + std::to_string(s) +
                        ",\"name\":" + jsonText(peer->name.empty() ? "Player " + std::to_string(s) : peer->name) + "}";
        }
        for (const auto& peer : room->peers) watchers += peer->seat == 0;
        out += std::string(out.size() > 1 ? "," : "") + "{\"code\":" + jsonText(code) + ",\"players\":[" + players +
               "],\"free_seats\":" + std::to_string(free) + ",\"watchers\":" + std::to_string(watchers) +
               ",\"state\":" + jsonText(room->phase) + "}";
    }
    return out + "]\n";
}

// The query of a join: watch, public, name=NAME and token=T, parts joined by '&'; others are
// left alone. The name is percent-decoded ('+' a space) and kept as the name rule keeps it.
struct JoinQuery {
    bool watch = false, isPublic = false;
    std::string name;
    std::string token;                          // token=T: the seat it holds
};

// %XX as its byte, '+' as a space; a '%' without two hex digits stays itself.
std::string percentDecoded(std::string_view text) {
    auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

JoinQuery joinQuery(const std::string& query) {
    JoinQuery out;
    for (const std::string& part : splitList(query, '&')) {
        if (part == "watch") out.watch = true;
        else if (part == "public") out.isPublic = true;
        else if (part.rfind("name=", 0) == 0) out.name = cleanName(percentDecoded(std::string_view(part).substr(5)));
        else if (part.rfind("token=", 0) == 0) out.token = part.substr(6);
    }
    return out;
}

// How a log line names a person: nothing, or `, named "NAME"` with its quotes and
// backslashes written as \x22 and \x5c (the log escapes the rest).
std::string namedAs(const std::string& name) {
    if (name.empty()) return "";
    std::string out = ", named \"";
    for (char c : name) out += c == '"' ? "\\x22" : c == '\\' ? "\\x5c" : std::string(1, c);
    return out + "\"";
}

std::string metricsText() {
    Census c = census();
    std::string out;
    auto metric = [&](const char* name, const char* type, const char* help, const std::string& samples) {
        out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" + samples;
    };
    auto one = [](const char* name, long value) { return std::string(name) + " " + std::to_string(value) + "\n"; };
    metric("zandrovia_rooms", "gauge", "Rooms running.", one("zandrovia_rooms", long(c.rooms)));
    metric("zandrovia_clients", "gauge", "Players seated in rooms.", one("zandrovia_clients", c.clients));
    metric("zandrovia_watchers", "gauge", "Watchers in rooms.", one("zandrovia_watchers", c.watchers));
    metric("zandrovia_joins_total", "counter", "Joins to rooms.", one("zandrovia_joins_total", counts.joins));
    std::string refusals;
    for (const char* kind : {"full", "rate", "bad_hello", "unknown_room", "origin", "oversized", "draining", "other"}) {
        auto found = counts.refused.find(kind);
        refusals += std::string("zandrovia_refused_total{reason=\"") + kind + "\"} " +
                    std::to_string(found == counts.refused.end() ? 0 : found->second) + "\n";
    }
    metric("zandrovia_refused_total", "counter", "Connections, requests and joins refused, by reason.", refusals);
    metric("zandrovia_room_starts_total", "counter", "Rooms started.",
           one("zandrovia_room_starts_total", counts.roomStarts));
    metric("zandrovia_room_failures_total", "counter", "Rooms that failed, hung or broke the protocol.",
           one("zandrovia_room_failures_total", counts.roomFailures));
    metric("zandrovia_bytes_sent_total", "counter", "Bytes of WebSocket messages sent to clients.",
           one("zandrovia_bytes_sent_total", counts.bytesSent));
    metric("zandrovia_late_passes_total", "counter", "Passes of any room that ended more than 2 ms late.",
           one("zandrovia_late_passes_total", counts.latePasses));
    // By process, as top and ps name it: which room its machine starves, and how many
    // rooms keep their pace (a room's code is its key, and stays out of here).
    std::string byRoom;
    for (const auto& [code, room] : rooms)
        if (room->pid > 0 && !room->ended)
            byRoom += "zandrovia_room_late_passes_total{process=\"" + std::to_string(room->pid) + "\"} " +
                      std::to_string(room->latePasses) + "\n";
    metric("zandrovia_room_late_passes_total", "counter", "Passes of each running room that ended more than 2 ms late.",
           byRoom);
    metric("zandrovia_draining", "gauge", "1 while SIGTERM lets the rooms play out.",
           one("zandrovia_draining", draining));
    metric("zandrovia_build_info", "gauge", "The version of the server.",
           "zandrovia_build_info{version=\"" + escaped(PROGRAM_VERSION, true) + "\"} 1\n");
    return out;
}

template <class Next> struct Connection : Peer, std::enable_shared_from_this<Connection<Next>> {
    static constexpr bool TLS = !std::is_same_v<Next, beast::tcp_stream>;
    websocket::stream<Next> ws;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::empty_body>> parser;
    std::string address;                        // address:port, for the log
    std::string ip;                             // the address alone, for its limits (the client's behind a proxy)
    bool proxied = false;                       // from a --trust-proxy peer
    std::string path;                           // "new" or a room code
    bool watch = false;
    bool wantsPublic = false;                   // ?public on /new
    std::string token;                          // ?token=T: the seat it held, never logged
    std::shared_ptr<Room> room;
    asio::steady_timer timer;                   // the hello, then the close
    // The control thread's: whether it is in a room, and whether it is being closed.
    bool welcomed = false, closing = false, counted = true;
    bool quiet = false;                         // its close is counted among the refusals, not logged
    double tokens = KEY_BURST;
    Clock::time_point tokensAt = Clock::now();
    std::vector<std::string> held;              // its keys down now, at most HELD_KEYS_MAX
    // The socket thread's: the stream, what waits to be written, the close under way.
    bool upgraded = false, writing = false, socketClosing = false;
    std::deque<Message> queue;
    std::size_t queuedBytes = 0;
    Clock::time_point frontSince;

    SocketThread* thread;                       // nullptr: the control thread does its sockets

    template <class... Args>
    explicit Connection(tcp::socket socket, Args&... args)
        : ws(std::move(socket), args...), timer(ws.get_executor()), thread(socketThreadOf(ws.get_executor())) {
        beast::error_code ec;
        auto endpoint = beast::get_lowest_layer(ws).socket().remote_endpoint(ec);
        ip = ec ? "?" : endpoint.address().to_string();
        address = ip + (ec ? "" : ":" + std::to_string(endpoint.port()));
        proxied = !ec && trustedPeer(endpoint.address());
        ++connections;
        ++use(ip).connections;
    }
    ~Connection() override {
        onControlThread([ip = ip] {
            --connections;
            --use(ip).connections;
        });
    }

    // Work for the socket's thread, or for the control thread; done at once when they are one.
    // (onSocketThread is the control thread's; onControl the socket thread's, and the destructor's.)
    template <class Work> void onSocketThread(Work&& work) {
        if (!thread) return work();
        thread->mail.give([self = this->shared_from_this(), work = std::forward<Work>(work)]() mutable { work(); },
                          true);
    }
    template <class Work> static void onControlThread(Work&& work) {
        if (!controlMail) return work();
        controlMail->give(std::forward<Work>(work), false);
    }
    template <class Work> void onControl(Work&& work) {
        onControlThread([self = this->shared_from_this(), work = std::forward<Work>(work)]() mutable { work(); });
    }

    // A refusal: the client is told why, the log counts it.
    void refuse(websocket::close_code code, const std::string& reason, const char* what, bool aJoin = false) {
        refused(ip, what);
        if (aJoin) use(ip).refusals.push_back(Clock::now());
        quiet = true;
        finish(code, reason);
    }

    void start() {
        onSocketThread([this] { startOnSocket(); });
    }

    void startOnSocket() {
        beast::get_lowest_layer(ws).expires_after(seconds(HTTP_TIMEOUT));
        auto self = this->shared_from_this();
        if constexpr (TLS) {
            // A ws:// client at a wss:// port is told so in plain HTTP, not left at a failed handshake.
            beast::get_lowest_layer(ws).socket().async_wait(tcp::socket::wait_read, [this, self](beast::error_code ec) {
                if (ec) return;
                char first[4] = {};
                auto& socket = beast::get_lowest_layer(ws).socket();
                ssize_t got = ::recv(socket.native_handle(), first, sizeof first, MSG_PEEK);
                if (got == sizeof first && std::memcmp(first, "GET ", 4) == 0) {
                    onControl([this] { refused(ip, "requests (plain HTTP at the TLS port)"); });
                    static const std::string PLAIN =
                        "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n"
                        "Content-Length: 45\r\n\r\nthis server speaks TLS: use wss:// (https://)\n";
                    return asio::async_write(socket, asio::buffer(PLAIN), [this, self](beast::error_code, std::size_t) {
                        beast::error_code ignored;
                        beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_send, ignored);
                    });
                }
                ws.next_layer().async_handshake(ssl::stream_base::server, [this, self](beast::error_code ec) {
                    if (ec) return;
                    readRequest();
                });
            });
        } else {
            readRequest();
        }
    }

    void readRequest() {
        parser.emplace();
        parser->header_limit(HTTP_HEADER_MAX);
        parser->body_limit(0);
        auto self = this->shared_from_this();
        http::async_read(ws.next_layer(), buffer, *parser, [this, self](beast::error_code ec, std::size_t) {
            if (ec) return;
            onControl([this, request = parser->release()]() mutable { onRequest(std::move(request)); });
        });
    }

    using Response = http::response<http::string_body>;

    void respond(http::status status, const std::string& text, const char* type = "text/plain; charset=utf-8",
                 const std::string* body = nullptr, bool head = false,
                 const std::function<void(Response&)>& more = nullptr) {
        auto response = std::make_shared<Response>(status, 11);
        response->set(http::field::server, "zandrovia");
        response->set(http::field::content_type, type);
        response->set(http::field::cache_control, "no-cache");
        response->set("X-Content-Type-Options", "nosniff");
        if (more) more(*response);
        response->keep_alive(false);
        if (!head) response->body() = body ? *body : text + "\n";
        response->prepare_payload();
        if (head) response->content_length(body ? body->size() : text.size() + 1);
        onSocketThread([this, response] {
            auto self = this->shared_from_this();
            http::async_write(ws.next_layer(), *response, [this, self, response](beast::error_code, std::size_t) {
                beast::error_code ignored;
                beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_send, ignored);
            });
        });
    }

    void onRequest(http::request<http::empty_body> request) {
        std::string target(request.target());
        std::string query;
        if (std::size_t mark = target.find('?'); mark != std::string::npos) {
            query = target.substr(mark + 1);
            target.resize(mark);
        }
        std::optional<Forwarded> via;
        if (proxied) {
            via = forwardedBy(request);
            if (!via->address.empty() && via->address != ip) {
                --use(ip).connections;
                address = via->address + " via " + address;
                ip = via->address;
                if (++use(ip).connections > netOptions.maxPerAddress) {
                    refused(ip, "connections (too many from one address)");
                    return respond(http::status::too_many_requests, "too many connections from this address");
                }
            }
        }
        bool head = request.method() == http::verb::head;
        if (target == "/healthz" && !websocket::is_upgrade(request)) {  // no Host needed: a proxy's check sends none
            std::string body = healthText();
            return respond(draining ? http::status::service_unavailable : http::status::ok, "", "application/json",
                           &body, head);
        }
        if (std::string problem = hostProblem(request, via ? &*via : nullptr); !problem.empty()) {
            refused(ip, "requests (" + problem + ")");
            return respond(http::status::forbidden, problem);
        }
        if (!websocket::is_upgrade(request)) {
            if (request.method() != http::verb::get && !head)
                return respond(http::status::method_not_allowed, "only GET");
            std::string name = target == "/" ? "index.html" : target.substr(1);
            if (target == "/rooms") {
                if (!netOptions.lobby) return respond(http::status::not_found, "not found");
                std::string body = lobbyText();
                return respond(http::status::ok, "", "application/json", &body, head,
                               [](Response& r) { r.set(http::field::cache_control, "no-store"); });
            }
            auto file = webFiles.find(name);
            if (file == webFiles.end()) return respond(http::status::not_found, "not found");
            const WebFile& f = file->second;
            bool packed = !f.gzipped.empty() && acceptsGzip(request[http::field::accept_encoding]);
            std::string etag = "\"" + f.etag + (packed ? "-gz" : "") + "\"";
            auto headers = [&](Response& r) {
                r.set(http::field::etag, etag);
                if (!f.gzipped.empty()) r.set(http::field::vary, "Accept-Encoding");
                if (packed) r.set(http::field::content_encoding, "gzip");
            };
            for (const std::string& tag : splitList(std::string(request[http::field::if_none_match]), ','))
                if (auto t =
                        tag.substr(tag.find_first_not_of(' ') == std::string::npos ? 0 : tag.find_first_not_of(' '));
                    t == etag || t == "*") {
                    static const std::string NOTHING;
                    return respond(http::status::not_modified, "", f.type, &NOTHING, true, headers);
                }
            return respond(http::status::ok, "", f.type, packed ? &f.gzipped : &f.body, head, headers);
        }
        path = target.size() > 1 ? target.substr(1) : "";
        if (path != "new" && !validRoomCode(path))
            return respond(http::status::not_found, "join ws://HOST:PORT/new or ws://HOST:PORT/CODE");
        if (int(use(ip).refusals.size()) >= netOptions.refusedPerMinute) {
            refused(ip, "joins (too many refused joins this minute)");
            return respond(http::status::too_many_requests, "too many refused joins from this address: wait a minute");
        }
        JoinQuery asked = joinQuery(query);
        watch = asked.watch;
        wantsPublic = asked.isPublic;
        name = asked.name;
        token = asked.token;
        onSocketThread([this, request = std::move(request)] { upgrade(request); });
    }

    void upgrade(const http::request<http::empty_body>& request) {
        beast::get_lowest_layer(ws).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = std::chrono::seconds(10);
        timeouts.idle_timeout = std::chrono::milliseconds(long(netOptions.timeout * 1000));
        timeouts.keep_alive_pings = true;
        ws.set_option(timeouts);
        ws.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& response) { response.set(http::field::server, "zandrovia"); }));
        ws.read_message_max(CLIENT_MESSAGE_MAX);
        ws.binary(true);
        // What came after the request in the same read (a hello, or garbage) belongs to the
        // WebSocket: the request goes back in front of it and the stream reads both, so
        // that a frame is read as a frame and anything else fails as one.
        std::ostringstream upgrade;
        upgrade << request;
        std::string bytes = upgrade.str() + beast::buffers_to_string(buffer.data());
        buffer.consume(buffer.size());
        auto self = this->shared_from_this();
        ws.async_accept(asio::buffer(bytes), [this, self](beast::error_code ec) {
            if (ec) return;
            upgraded = true;
            timer.expires_after(seconds(HELLO_TIMEOUT));
            timer.async_wait([this, self](beast::error_code ec) {
                if (ec) return;
                onControl([this] {
                    if (!welcomed)
                        refuse(websocket::close_code::policy_error, "no hello in time",
                               "connections (no hello in time)");
                });
            });
            readMessage();
        });
    }

    void readMessage() {
        auto self = this->shared_from_this();
        ws.async_read(buffer, [this, self](beast::error_code ec, std::size_t) {
            if (ec) {
                if (ec == websocket::error::message_too_big) {
                    log("%s: closed: a message too big", address.c_str());
                    onControl([this] { refused(ip, "messages (too big)"); });
                }
                // Closed with 1000 the client left for good; anything else may come back.
                givenUp = ec == websocket::error::closed && ws.reason().code == websocket::close_code::normal;
                return left();
            }
            std::string bytes = beast::buffers_to_string(buffer.data());
            buffer.consume(buffer.size());
            if (socketClosing) return readMessage();
            bool binary = ws.got_binary();
            onControl([this, binary, bytes = std::move(bytes)] {
                if (closing) return;
                if (!binary) return finish(websocket::close_code::policy_error, "text messages are not spoken here");
                onMessage(bytes);
            });
            readMessage();
        });
    }

    void onMessage(const std::string& bytes) {
        ClientMessage message;
        std::string error;
        bool decoded = decodeClientMessage(bytes, message, error);
        if (!welcomed && (!decoded || message.type != MSG_HELLO || message.version != PROTOCOL_VERSION))
            ++counts.refused["bad_hello"];
        if (!decoded) return finish(websocket::close_code::policy_error, error);
        if (message.type == MSG_HELLO) {
            if (welcomed) return finish(websocket::close_code::policy_error, "a second hello");
            if (message.version != PROTOCOL_VERSION)
                return finish(CLOSE_UPDATE, "this server speaks protocol " + std::to_string(PROTOCOL_VERSION) +
                                                ", the client " + std::to_string(message.version) +
                                                ": update zandrovia");
            return enter();
        }
        if (!welcomed) return finish(websocket::close_code::policy_error, "a key before the hello");
        auto isHeld = std::find(held.begin(), held.end(), message.key);
        if (message.type == MSG_KEY_UP && isHeld != held.end()) {  // ups are not counted: each had its down
            held.erase(isHeld);
            if (seat != 0 && room && !room->ended) room->sendHeld(seat, message.key, false);
            return;
        }
        auto now = Clock::now();
        tokens = std::min(KEY_BURST, tokens + std::chrono::duration<double>(now - tokensAt).count() * KEYS_PER_SECOND);
        tokensAt = now;
        if (tokens < 1) return finish(websocket::close_code::policy_error, "more than 60 keys a second");
        tokens -= 1;
        // An up without its down, a second down and downs past the bound are ignored.
        if (message.type == MSG_KEY_UP ||
            (message.type == MSG_KEY_DOWN && (isHeld != held.end() || held.size() >= HELD_KEYS_MAX)))
            return;
        if (message.type == MSG_KEY_DOWN) held.push_back(message.key);
        if (seat == 0 || !room || room->ended) return;
        if (message.type == MSG_KEY_DOWN) room->sendHeld(seat, message.key, true);
        else room->sendKey(seat, message.key);
    }

    void enter() {
        constexpr auto LATER = websocket::close_code::try_again_later;
        if (path == "new") {
            AddressUse& mine = use(ip);
            if (draining)
                return refuse(LATER, "the server is restarting; try again in a moment",
                              "rooms (the server is restarting)");
            if (int(rooms.size()) >= netOptions.maxRooms)
                return refuse(LATER, "the server has no room for another room", "rooms (the server is full)");
            if (mine.roomsAlive >= netOptions.roomsPerAddress)
                return refuse(LATER, "this address has " + std::to_string(mine.roomsAlive) + " rooms already",
                              "rooms (too many alive)");
            if (int(mine.roomsMade.size()) >= netOptions.roomsPerMinute)
                return refuse(LATER,
                              "this address made " + std::to_string(mine.roomsMade.size()) +
                                  " rooms in the last minute: wait a little",
                              "rooms (too many a minute)");
            room = startRoom(ip);
            if (!room) return finish(websocket::close_code::internal_error, "the server could not start a room");
            room->isPublic = wantsPublic && netOptions.lobby;  // without a lobby there is no list to be on
        } else {
            auto found = rooms.find(path);
            if (found == rooms.end() || found->second->ended)
                return refuse(websocket::close_code::policy_error, "no such room here (it may have ended)",
                              "joins (no such room)", true);
            room = found->second;
        }
        bool back = false;
        int given = room->join(this->shared_from_this(), watch, token, back);
        if (given < 0) {
            room = nullptr;
            return refuse(LATER, "the room is full", "joins (the room is full)", true);
        }
        welcomed = true;
        ++counts.joins;
        onSocketThread([this] { timer.cancel(); });
        log("%s joined room %s as %s%s%s", address.c_str(), shortCode(room->code).c_str(),
            seat ? ("player " + std::to_string(seat)).c_str() : "a watcher", namedAs(name).c_str(),
            back ? " (back to its seat)" : "");
        send(std::make_shared<const std::string>(encodeWelcome(seat, room->code)));
        if (seat) send(std::make_shared<const std::string>(encodeSeatToken(room->seatToken[seat])));
        if (room->haveScreen) send(std::make_shared<const std::string>(encodeScreen(room->model, room->model, true)));
        room->sendRoster();
        room->seatsChanged();
    }

    void send(const Message& message) override {
        if (closing) return;
        onSocketThread([this, message] { queueMessage(message); });
    }

    void queueMessage(const Message& message) {
        if (socketClosing) return;
        auto now = Clock::now();
        if (queue.empty()) frontSince = now;
        if (queuedBytes + message->size() > QUEUE_BYTES_MAX ||
            (!queue.empty() && std::chrono::duration<double>(now - frontSince).count() > QUEUE_AGE_MAX)) {
            log("%s: closed: too slow to take the screen", address.c_str());
            return abort();
        }
        queue.push_back(message);
        queuedBytes += message->size();
        if (!writing) writeNext();
    }

    void writeNext() {
        writing = true;
        auto self = this->shared_from_this();
        ws.async_write(asio::buffer(*queue.front()), [this, self](beast::error_code ec, std::size_t sent) {
            writing = false;
            if (ec) return abort();
            counts.bytesSent += long(sent);
            queuedBytes -= queue.front()->size();
            queue.pop_front();
            frontSince = Clock::now();
            if (!queue.empty()) writeNext();  // what was queued goes out first: the last screen, the end
            else if (socketClosing) sendClose();
        });
    }

    // Closes with a reason once what is queued is out; a peer that does not take it in
    // time is cut off.
    void finish(websocket::close_code code, const std::string& reason) override {
        if (closing) return;
        closing = true;
        closeCode = code;
        closeReason = reason.substr(0, 120);
        if (code != websocket::close_code::normal && !quiet)
            log("%s: closed: %s", address.c_str(), closeReason.c_str());
        leaveRoom();
        onSocketThread([this, code, reason = closeReason] { closeOnSocket(code, reason); });
    }

    websocket::close_code closeCode = websocket::close_code::normal;  // the control thread's
    std::string closeReason;
    websocket::close_reason socketCloseReason;  // the socket thread's copy

    void closeOnSocket(websocket::close_code code, const std::string& reason) {
        if (socketClosing) return;
        socketClosing = true;
        socketCloseReason = websocket::close_reason(code, reason);
        auto self = this->shared_from_this();
        timer.cancel();
        timer.expires_after(CLOSE_TIMEOUT);
        timer.async_wait([this, self](beast::error_code ec) {
            if (!ec) abort();
        });
        if (!writing) sendClose();
    }

    void sendClose() {
        if (!upgraded) return abort();
        auto self = this->shared_from_this();
        writing = true;
        ws.async_close(socketCloseReason, [this, self](beast::error_code) {
            writing = false;
            timer.cancel();
        });
    }

    // On the socket thread: the socket closes now, the room hears of it on the control thread.
    void abort() {
        socketClosing = true;
        timer.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
        onControl([this] {
            closing = true;
            leaveRoom();
        });
    }

    void leaveRoom() {
        if (!room) return;
        auto r = std::move(room);
        room = nullptr;
        if (welcomed && !r->ended)
            log("%s left room %s%s", address.c_str(), shortCode(r->code).c_str(), namedAs(name).c_str());
        if (seat != 0 && !r->ended)  // a seat that leaves lets go of its keys
            for (const std::string& key : held) r->sendHeld(seat, key, false);
        held.clear();
        r->leave(this, givenUp);
    }

    bool givenUp = false;                       // the client closed with 1000: its seat is not held

    void left() {
        timer.cancel();
        onControl([this] { leaveRoom(); });
    }
};

// The listener ----------------------------------------------------------------

asio::steady_timer* acceptPause = nullptr;
Clock::time_point outOfFilesSaid;               // when the log last said so
bool saidOutOfFiles = false;

void accept(tcp::acceptor& acceptor);

// Out of descriptors the listener stays readable: accepting again at once would spin.
// It rests a moment instead, and the log says so once in a while, not at every try.
void pauseAccepting(tcp::acceptor& acceptor, const beast::error_code& ec) {
    bool descriptors = ec == asio::error::no_descriptors || ec.value() == ENFILE;
    if (descriptors && (!saidOutOfFiles || secondsSince(outOfFilesSaid) > 60)) {
        log("out of file descriptors (%s): accepting rests %d ms at a time; %d connection(s), %zu room(s)",
            ec.message().c_str(), int(ACCEPT_PAUSE.count()), connections, rooms.size());
        saidOutOfFiles = true;
        outOfFilesSaid = Clock::now();
    }
    acceptPause->expires_after(ACCEPT_PAUSE);
    acceptPause->async_wait([&acceptor](beast::error_code ec) {
        if (!ec && !stopping) accept(acceptor);
    });
}

void accept(tcp::acceptor& acceptor) {
    acceptor.async_accept(socketContext(), [&acceptor](beast::error_code ec, tcp::socket socket) {
        if (stopping) return;
        if (ec && ec != asio::error::connection_aborted) return pauseAccepting(acceptor, ec);
        if (!ec) {
            beast::error_code unknown;
            auto peer = socket.remote_endpoint(unknown);
            std::string ip = unknown ? "?" : peer.address().to_string();
            auto known = addresses.find(ip);
            bool proxy = !unknown && trustedPeer(peer.address());  // its clients are counted once it names them
            if (connections >= netOptions.maxClients ||
                (!proxy && known != addresses.end() && known->second.connections >= netOptions.maxPerAddress)) {
                refused(ip, connections >= netOptions.maxClients ? "connections (the server is full)"
                                                                 : "connections (too many from one address)");
                beast::error_code ignored;
                socket.close(ignored);  // too busy: not even an answer
            } else {
                // A pass sends its screen and then its notes or roster: with Nagle's rule the
                // second waited for the first's acknowledgement, up to 40 ms on loopback and
                // a round trip on a network.
                beast::error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                if (tls)
                    std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(std::move(socket), *tls)
                        ->start();
                else std::make_shared<Connection<beast::tcp_stream>>(std::move(socket))->start();
            }
        }
        accept(acceptor);
    });
}

// --metrics: GET /metrics on a port of its own, to be kept off the public address.
struct MetricsRequest : std::enable_shared_from_this<MetricsRequest> {
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    http::request_parser<http::empty_body> parser;
    http::response<http::string_body> response;
    explicit MetricsRequest(tcp::socket socket) : stream(std::move(socket)) {}

    void start() {
        stream.expires_after(std::chrono::seconds(5));
        parser.header_limit(HTTP_HEADER_MAX);
        parser.body_limit(0);
        auto self = shared_from_this();
        http::async_read(stream, buffer, parser, [this, self](beast::error_code ec, std::size_t) {
            if (ec) return;
            auto& request = parser.get();
            bool found = request.target() == "/metrics" && request.method() == http::verb::get;
            response = http::response<http::string_body>(found ? http::status::ok : http::status::not_found, 11);
            response.set(http::field::server, "zandrovia");
            response.set(http::field::content_type, found ? "text/plain; version=0.0.4; charset=utf-8" : "text/plain");
            response.body() = found ? metricsText() : "GET /metrics\n";
            response.keep_alive(false);
            response.prepare_payload();
            http::async_write(stream, response, [this, self](beast::error_code, std::size_t) {
                beast::error_code ignored;
                stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
            });
        });
    }
};

void acceptMetrics(tcp::acceptor& acceptor) {
    acceptor.async_accept([&acceptor](beast::error_code ec, tcp::socket socket) {
        if (stopping || ec == asio::error::operation_aborted) return;
        if (!ec) std::make_shared<MetricsRequest>(std::move(socket))->start();
        acceptMetrics(acceptor);
    });
}

// The certificate and key, read afresh; nullptr (and the reason) when they do not fit.
std::unique_ptr<ssl::context> readCertificate(std::string& problem) {
    auto context = std::make_unique<ssl::context>(ssl::context::tls_server);
    beast::error_code ec;
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    context->use_certificate_chain_file(netOptions.cert, ec);
    if (!ec) context->use_private_key_file(netOptions.key, ssl::context::pem, ec);
    if (!ec && !SSL_CTX_check_private_key(context->native_handle())) ec = asio::error::invalid_argument;
    if (ec) {
        problem = ec == asio::error::invalid_argument ? "the key is not the certificate's" : ec.message();
        return nullptr;
    }
    return context;
}

// Every certificate read stays: a connection made with an old one keeps it to its end.
std::vector<std::unique_ptr<ssl::context>> certificates;

// The address a server bound to every address prints: the first one that is not loopback,
// or the machine's name.
std::string reachableHost(bool v6) {
    std::string found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
            if (!i->ifa_addr || (i->ifa_addr->sa_family != AF_INET && !(v6 && i->ifa_addr->sa_family == AF_INET6)))
                continue;
            char text[INET6_ADDRSTRLEN] = {};
            int family = i->ifa_addr->sa_family;
            socklen_t size = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
            if (::getnameinfo(i->ifa_addr, size, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) continue;
            beast::error_code ec;
            auto a = asio::ip::make_address(text, ec);
            if (ec || a.is_loopback() || (a.is_v6() && a.to_v6().is_link_local())) continue;
            found = a.is_v6() ? "[" + a.to_string() + "]" : a.to_string();
        }
        ::freeifaddrs(list);
    }
    if (found.empty()) {
        char name[256] = {};
        found = ::gethostname(name, sizeof name - 1) == 0 && name[0] ? name : "localhost";
    }
    return found;
}

// Every room's end is logged with its process's status, unless it is the server's own stop.
void reapRooms(asio::signal_set& children) {
    children.async_wait([&children](beast::error_code ec, int) {
        if (ec) return;
        int status = 0;
        pid_t pid;
        while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
            auto found = processes.find(pid);
            if (found == processes.end()) continue;
            auto room = found->second;
            processes.erase(found);
            bool ownStop = room->stoppedByServer &&
                           ((WIFSIGNALED(status) && WTERMSIG(status) != SIGSEGV && WTERMSIG(status) != SIGABRT) ||
                            (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM));
            if (!ownStop && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
                ++counts.roomFailures;
                warn("room %s (process %d): %s", shortCode(room->code).c_str(), int(pid),
                     exitCause(status, room->haveScreen).c_str());
            }
            room->exited(status);
        }
        reapRooms(children);
    });
}

}  // namespace

void runServer() {
    Endpoint where;
    std::string error;
    if (!parseServeAddress(netOptions.serve, where, error)) {
        printMessage("--serve " + echo(netOptions.serve) + ": " + error);
        std::exit(2);
    }
    if (!netOptions.game.empty()) {
        if (::access(netOptions.game.c_str(), X_OK) != 0) {
            printMessage("cannot run rooms with " + echo(netOptions.game) + ": " + std::strerror(errno) +
                         " (--game PATH names the zandrovia to run)");
            std::exit(2);
        }
        gamePath = netOptions.game.c_str();
    }
    if (!options.record.empty()) {
        recordDirName = options.record;
        recordDir = ::open(recordDirName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (recordDir < 0 || ::faccessat(recordDir, ".", W_OK | X_OK, AT_EACCESS) != 0) {
            printMessage("--record " + echo(recordDirName) + ": " +
                         (errno == ENOTDIR ? std::string("not a directory") : std::strerror(errno)) +
                         " (with --serve it names the directory the rooms record into)");
            std::exit(2);
        }
    }
    // The socket threads: --threads, or one for every hardware thread but the control's,
    // as long as their own descriptors (three each) are few beside what the limit allows.
    unsigned threads = unsigned(netOptions.threads);
    if (threads == 0) {
        rlimit files{};
        unsigned most = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                            ? unsigned(std::min<rlim_t>(files.rlim_cur / 24, SOCKET_THREADS_MOST))
                            : SOCKET_THREADS_MOST;
        threads = std::max(1u, std::min(std::thread::hardware_concurrency(), most + 1) - 1);
    }
    asio::io_context context(threads > 1 ? BOOST_ASIO_CONCURRENCY_HINT_SAFE : 1);
    io = &context;
    for (unsigned i = 0; threads > 1 && i < threads; ++i) socketThreads.push_back(std::make_unique<SocketThread>());
    if (threads > 1) controlMail = std::make_unique<Mailbox>(context);
    if (std::string bad = learnTrusted(netOptions.trustProxy); !bad.empty()) {
        printMessage("--trust-proxy: " + echo(bad) + " is no address or ADDR/BITS block");
        std::exit(2);
    }
    if (!netOptions.publicUrl.empty()) {
        publicScheme = netOptions.publicUrl.substr(0, netOptions.publicUrl.find("://"));
        if (!splitHostPort(netOptions.publicUrl.substr(publicScheme.size() + 3), publicHost)) {
            printMessage("--public-url " + echo(netOptions.publicUrl) + ": no HOST[:PORT] in it");
            std::exit(2);
        }
    }
    Endpoint metricsWhere;
    if (!netOptions.metrics.empty() && !parseServeAddress(netOptions.metrics, metricsWhere, error)) {
        printMessage("--metrics " + echo(netOptions.metrics) + ": " + error);
        std::exit(2);
    }
    if (!netOptions.cert.empty()) {
        std::string problem;
        auto first = readCertificate(problem);
        if (!first) {
            logError("cannot use the certificate and key: %s", problem.c_str());
            std::exit(2);
        }
        tls = first.get();
        certificates.push_back(std::move(first));
    }
    // Listens on where, or ends the program saying what: the game port, the metrics port.
    auto listen = [&context](tcp::acceptor& acceptor, const Endpoint& at, const char* what, const std::string& given) {
        try {
            tcp::resolver resolver(context);
            auto results = resolver.resolve(at.host, std::to_string(at.port), tcp::resolver::passive);
            tcp::endpoint endpoint = results.begin()->endpoint();
            acceptor.open(endpoint.protocol());
            acceptor.set_option(asio::socket_base::reuse_address(true));
            acceptor.bind(endpoint);
            acceptor.listen();
        } catch (const std::exception& e) {
            logError("cannot serve %s on %s: %s", what, given.c_str(), e.what());
            std::exit(2);
        }
    };
    tcp::acceptor acceptor(context), metricsAcceptor(context);
    listen(acceptor, where, "rooms", netOptions.serve);
    if (!netOptions.metrics.empty()) listen(metricsAcceptor, metricsWhere, "metrics", netOptions.metrics);
    loadPage();
    ::signal(SIGPIPE, SIG_IGN);
    // Past a file-size limit a write fails rather than kill: a room's recording that hits
    // it stops and says so (the rooms inherit this), and so does the log.
    ::signal(SIGXFSZ, SIG_IGN);
    auto local = acceptor.local_endpoint();
    std::string host = where.host;
    if (local.address().is_unspecified()) host = reachableHost(local.address().is_v6());  // never 0.0.0.0
    else if (local.address().is_v6() && host.find(':') != std::string::npos) host = "[" + host + "]";
    advertised = std::string(tls ? "wss://" : "ws://") + host + ":" + std::to_string(local.port());
    std::string page = std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(local.port());
    std::string joinAt = advertised;
    if (!netOptions.publicUrl.empty()) {  // behind a proxy, or a name: what players use
        page = netOptions.publicUrl;
        joinAt = (publicScheme == "https" ? "wss" : "ws") + page.substr(publicScheme.size());
        log("serving rooms on %s; public address %s; a new room: zandrovia --join %s/new", advertised.c_str(),
            page.c_str(), joinAt.c_str());
    } else {
        log("serving rooms on %s; a new room: zandrovia --join %s/new", advertised.c_str(), advertised.c_str());
    }
    log("version %s%s%s", PROGRAM_VERSION, netOptions.serverId.empty() ? "" : "; server id ",
        netOptions.serverId.c_str());
    if (!trusted.empty()) log("forwarded addresses believed from --trust-proxy peers");
    if (recordDir >= 0) log("every room records into %s", recordDirName.c_str());
    if (webFiles.count("index.html")) {  // the page joins the room its address names after the #
        log("in a browser: %s/#new makes a room, %s/#CODE joins one", page.c_str(), page.c_str());
        // A party's two other screens: phones as pads, a television that watches.
        log("a phone as a room's pad: %s/#CODE?pad", page.c_str());
        log("a television watching a room: %s/#CODE?watch", page.c_str());
    } else {
        warn("no page to serve (no index.html in %s; --web DIR names the web build): browsers get 404",
             webDir.empty() ? "a web folder" : webDir.c_str());
    }
    if (metricsAcceptor.is_open()) {
        auto m = metricsAcceptor.local_endpoint();
        log("metrics on http://%s/metrics",
            (m.address().is_v6() ? "[" + m.address().to_string() + "]" : m.address().to_string())
                .append(":" + std::to_string(m.port()))
                .c_str());
        acceptMetrics(metricsAcceptor);
    }
    std::fflush(stderr);

    learnHosts(where.host);
    if (!publicHost.host.empty()) knownHosts.push_back(publicHost.host);
    asio::steady_timer pause(context), summary(context);
    acceptPause = &pause;
    summarise(summary);
    accept(acceptor);
    asio::signal_set children(context, SIGCHLD);
    reapRooms(children);
    asio::signal_set stops(context, SIGINT, SIGTERM, SIGHUP);
    asio::steady_timer last(context), drainStep(context);
    Clock::time_point drainSince;
    auto stop = [&] {
        if (stopping) return;
        stopping = true;
        beast::error_code ignored;
        acceptor.close(ignored);
        metricsAcceptor.close(ignored);
        pause.cancel();
        summary.cancel();
        drainStep.cancel();
        logRefusals();
        log("stopping: %zu room(s) closed", rooms.size());
        for (auto rooms_ = rooms; auto& [code, room] : rooms_) {
            if (room->pid > 0) ::kill(room->pid, SIGTERM);
            room->end(CLOSE_STOPPED, "the server is stopping; the room ended with it");
        }
        last.expires_after(std::chrono::milliseconds(500));
        last.async_wait([&](beast::error_code) { context.stop(); });
    };
    // Draining: the server stops once its rooms have ended, or --drain has passed.
    std::function<void()> drainWatch = [&] {
        for (auto rooms_ = rooms; auto& [code, room] : rooms_)
            if (room->peers.empty()) {  // nobody to come back to a seat that ends with the server
                room->stop(SIGTERM);
                room->end(websocket::close_code::going_away, "the room was empty");
            }
        if (rooms.empty() || secondsSince(drainSince) >= netOptions.drain) return stop();
        drainStep.expires_after(ROOM_WATCH_STEP);
        drainStep.async_wait([&](beast::error_code ec) {
            if (!ec) drainWatch();
        });
    };
    std::function<void()> onSignal = [&] {
        stops.async_wait([&](beast::error_code ec, int sig) {
            if (ec) return;
            if (sig == SIGHUP) {
                log("SIGHUP: reading the certificate and the page again; rooms go on");
                if (tls) {
                    std::string problem;
                    if (auto renewed = readCertificate(problem)) {
                        tls = renewed.get();
                        certificates.push_back(std::move(renewed));
                        log("new connections get the certificate read now");
                    } else {
                        logError("cannot use the new certificate and key (%s): the old one stays", problem.c_str());
                    }
                }
                loadPage();
            } else if (sig == SIGTERM && !draining && !stopping) {
                draining = true;
                drainSince = Clock::now();
                log("SIGTERM: draining: no new rooms; %zu room(s) play on for up to %g s", rooms.size(),
                    netOptions.drain);
                drainWatch();
            } else {
                stop();  // SIGINT, or a second SIGTERM: at once
            }
            onSignal();
        });
    };
    onSignal();
    std::vector<std::thread> running;
    for (auto& socketThread : socketThreads)
        running.emplace_back([&socketThread] {
            auto busy = asio::make_work_guard(socketThread->context);
            socketThread->context.run();
        });
    context.run();
    for (auto& socketThread : socketThreads) socketThread->context.stop();
    for (std::thread& thread : running) thread.join();
    // What the threads still held lets its connections go now, while all they count is there.
    socketThreads.clear();
    controlMail.reset();
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {}
    std::exit(0);
}

}  // namespace zandrovia
