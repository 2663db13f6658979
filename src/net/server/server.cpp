// The server (zandrovia-server, zandrovia --serve [HOST:]PORT): WebSocket connections through Boost.Beast, one
// child process per room, and the relay between them. Everything runs on one thread
// in one io_context; a room is a separate program run, so a fault in one game never
// reaches another room or the server.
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

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/wait.h>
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
constexpr double LONE_LINGER = 15;             // seconds an empty room lives that never had a second person
constexpr double ROOM_STALL = 1.5;             // seconds of a room's silence after which keys are dropped
constexpr double ROOM_HUNG = 5;                // ... after which it is killed
constexpr double ROOM_FIRST_WORD = 10;         // seconds a new room has to say its first word
constexpr auto ROOM_WATCH_STEP = std::chrono::milliseconds(250);
constexpr auto EXIT_WAIT = std::chrono::seconds(1);       // for a room's exit status once its socket closed
constexpr auto ACCEPT_PAUSE = std::chrono::milliseconds(250);  // out of descriptors: accepting rests this long
constexpr auto SUMMARY_EVERY = std::chrono::seconds(10);  // refusals are logged counted, this often
constexpr int SUMMARY_LINES = 20;              // lines of one summary at most

asio::io_context* io = nullptr;
ssl::context* tls = nullptr;
std::string advertised;                         // ws://HOST:PORT as the server prints it
int connections = 0;
bool stopping = false;
int recordDir = -1;                             // --record DIR, opened at start: every room records into it
std::string recordDirName;

void log(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::fputs("zandrovia: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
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

void refused(const std::string& ip, const std::string& what) { ++refusedCounts[{ip, what}]; }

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
        else if (errno != EINTR) { log("no random numbers from the system"); std::exit(1); }
    }
    std::string code;
    uint32_t buffer = 0;
    int bits = 0;
    for (uint8_t b : bytes) {
        buffer = buffer << 8 | b;
        bits += 8;
        while (bits >= 5) {
            code += ROOM_CODE_ALPHABET[(buffer >> (bits - 5)) & 31];
            bits -= 5;
        }
    }
    return code;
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
};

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
    uint8_t header[4];
    std::string body;
    std::deque<std::string> outbox;             // frames to the room
    std::string maker;                          // the address that made it
    bool recording = false;
    bool hadSecond = false;                     // two people were in it at once
    Clock::time_point heard = Clock::now();     // the room's last message (its start before the first)
    bool heardAny = false;
    asio::steady_timer watchdog;
    bool socketClosed = false, stoppedByServer = false;
    std::optional<int> exitStatus;              // once reaped
    long keysDropped = 0;

    Room(std::string c, int fd, std::string by) : code(std::move(c)), socket(*io), linger(*io), maker(std::move(by)), watchdog(*io) {
        socket.assign(asio::local::stream_protocol(), fd);
        for (int s = 1; s <= SEATS; ++s) computer[s] = options.computer[s] != 0;  // until the room says otherwise
        ++use(maker).roomsAlive;
    }

    void start() {
        readHeader();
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
                log("room %s stopped responding (silent for %.1f s; %ld key(s) dropped): killed", shortCode(room->code).c_str(),
                    secondsSince(room->heard), room->keysDropped);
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

    void broadcast(const std::string& bytes) {
        auto message = std::make_shared<const std::string>(bytes);
        for (auto peers_ = peers; auto& peer : peers_) peer->send(message);
    }

    void readHeader() {
        auto self = shared_from_this();
        asio::async_read(socket, asio::buffer(header), [this, self](beast::error_code ec, std::size_t) {
            if (ec) return socketGone();
            uint32_t length = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 |
                              uint32_t(header[3]) << 24;
            if (length == 0 || length > SERVER_MESSAGE_MAX) { broken("a frame of " + std::to_string(length) + " bytes"); return; }
            body.resize(length);
            asio::async_read(socket, asio::buffer(body), [this, self](beast::error_code ec, std::size_t) {
                if (ec) return socketGone();
                if (heardAny && secondsSince(heard) > ROOM_STALL)
                    log("room %s answered again after %.1f s of silence; %ld key(s) to it dropped", shortCode(code).c_str(),
                        secondsSince(heard), keysDropped);
                keysDropped = 0;
                heard = Clock::now();
                heardAny = true;
                if (!relay()) return;
                readHeader();
            });
        });
    }

    // Checks what the room sent, keeps the screen for later joiners, passes it on.
    bool relay() {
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
            return true;  // the server's own: clients never see it
        } else if (type == MSG_HEARTBEAT) {
            return decodeHeartbeat(body, error) || broken(error);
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
        log("room %s broke the protocol (%s): stopped", shortCode(code).c_str(), why.c_str());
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
        --use(maker).roomsAlive;
        for (auto peers_ = peers; auto& peer : peers_) peer->finish(code_, why);
        peers.clear();
        beast::error_code ignored;
        socket.close(ignored);
        std::string key = code;
        rooms.erase(key);  // may destroy this; nothing touches it after
    }

    // Returns the seat given (0 watching), or -1 when the room is full. A player the
    // computer plays is no seat; one who sits at a player made a computer keeps the seat.
    int join(const std::shared_ptr<Peer>& peer, bool watch) {
        int seat = 0;
        for (int s = 1; s <= SEATS && !watch && seat == 0; ++s)
            if (!seated[s] && !computer[s]) seat = s;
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

    void leave(Peer* peer) {
        for (auto it = peers.begin(); it != peers.end(); ++it)
            if (it->get() == peer) {
                if (peer->seat) seated[peer->seat] = false;
                peers.erase(it);
                break;
            }
        if (peers.empty() && !ended) waitForPlayers();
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
        outbox.push_back(frame(encodeSeatKey(seat, key)));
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
        if (null >= 0) { ::dup2(null, 0); ::dup2(null, 1); }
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
    room->start();
    if (recording >= 0)
        log("room %s started (process %d), recording to %s/%s.rec; %zu room(s)", shortCode(code).c_str(), int(pid),
            recordDirName.c_str(), shortCode(code).c_str(), rooms.size());
    else
        log("room %s started (process %d); %zu room(s)", shortCode(code).c_str(), int(pid), rooms.size());
    return room;
}

// Static files ----------------------------------------------------------------
// The web build, read once at start: a request names one of these files or nothing.
struct WebFile {
    std::string body;
    const char* type;
};
std::map<std::string, WebFile> webFiles;

const char* contentType(const std::string& name) {
    static const struct { const char* ext; const char* type; } TYPES[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".wasm", "application/wasm"},
        {".css", "text/css"}, {".png", "image/png"}, {".ico", "image/x-icon"}, {".json", "application/json"},
        {".data", "application/octet-stream"}, {".txt", "text/plain; charset=utf-8"},
        {".map", "application/octet-stream"},  // the stage file, KORVAX.MAP
    };
    for (const auto& t : TYPES) {
        std::size_t length = std::strlen(t.ext);
        if (name.size() > length && beast::iequals(beast::string_view(name).substr(name.size() - length), t.ext))
            return t.type;
    }
    return nullptr;
}

void loadWebFiles(const std::filesystem::path& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        const char* type = contentType(name);
        if (!type || name[0] == '.' || !entry.is_regular_file(ec) || entry.file_size(ec) > (64u << 20)) continue;
        if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") != std::string::npos)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) continue;
        webFiles[name] = WebFile{std::move(body), type};
    }
    if (!webFiles.empty()) log("serving %zu file(s) of the web build from %s", webFiles.size(), dir.c_str());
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
std::string hostProblem(const http::request<http::empty_body>& request) {
    HostPort host;
    if (request.count(http::field::host) != 1 || !splitHostPort(std::string(request[http::field::host]), host))
        return "one Host, please";
    if (!knownHost(host.host)) return "not a name of this server";
    std::size_t origins = request.count(http::field::origin);
    if (origins == 0) return "";
    if (origins > 1) return "one Origin, please";
    std::string origin = lowered(std::string(request[http::field::origin]));
    std::string scheme = origin.substr(0, origin.find("://"));
    if ((scheme != "http" && scheme != "https") || origin.size() == scheme.size()) return "pages of other sites may not join";
    HostPort from;
    if (!splitHostPort(origin.substr(scheme.size() + 3), from)) return "pages of other sites may not join";
    const char* defaultPort = scheme == "https" ? "443" : "80";
    if (from.port.empty()) from.port = defaultPort;
    if (host.port.empty()) host.port = tls ? "443" : "80";
    if (from.host == host.host && from.port == host.port) return "";
    if (std::find(allowedHosts.begin(), allowedHosts.end(), from.host) != allowedHosts.end()) return "";
    return "pages of other sites may not join";
}

template <class Next>
struct Connection : Peer, std::enable_shared_from_this<Connection<Next>> {
    static constexpr bool TLS = !std::is_same_v<Next, beast::tcp_stream>;
    websocket::stream<Next> ws;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::empty_body>> parser;
    std::string address;                        // address:port, for the log
    std::string ip;                             // the address alone, for its limits
    std::string path;                           // "new" or a room code
    bool watch = false;
    std::shared_ptr<Room> room;
    asio::steady_timer timer;                   // the hello, then the close
    bool upgraded = false, welcomed = false, closing = false, writing = false, counted = true;
    bool quiet = false;                         // its close is counted among the refusals, not logged
    std::deque<Message> queue;
    std::size_t queuedBytes = 0;
    Clock::time_point frontSince;
    double tokens = KEY_BURST;
    Clock::time_point tokensAt = Clock::now();

    template <class... Args>
    explicit Connection(tcp::socket socket, Args&... args) : ws(std::move(socket), args...), timer(*io) {
        beast::error_code ec;
        auto endpoint = beast::get_lowest_layer(ws).socket().remote_endpoint(ec);
        ip = ec ? "?" : endpoint.address().to_string();
        address = ip + (ec ? "" : ":" + std::to_string(endpoint.port()));
        ++connections;
        ++use(ip).connections;
    }
    ~Connection() override {
        --connections;
        --use(ip).connections;
    }

    // A refusal: the client is told why, the log counts it.
    void refuse(websocket::close_code code, const std::string& reason, const char* what, bool aJoin = false) {
        refused(ip, what);
        if (aJoin) use(ip).refusals.push_back(Clock::now());
        quiet = true;
        finish(code, reason);
    }

    void start() {
        beast::get_lowest_layer(ws).expires_after(seconds(HTTP_TIMEOUT));
        auto self = this->shared_from_this();
        if constexpr (TLS) {
            ws.next_layer().async_handshake(ssl::stream_base::server, [this, self](beast::error_code ec) {
                if (ec) return;
                readRequest();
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
            onRequest(parser->release());
        });
    }

    void respond(http::status status, const std::string& text, const char* type = "text/plain; charset=utf-8",
                 const std::string* body = nullptr, bool head = false) {
        auto response = std::make_shared<http::response<http::string_body>>(status, 11);
        response->set(http::field::server, "zandrovia");
        response->set(http::field::content_type, type);
        response->set(http::field::cache_control, "no-cache");
        response->set("X-Content-Type-Options", "nosniff");
        response->keep_alive(false);
        if (!head) response->body() = body ? *body : text + "\n";
        response->prepare_payload();
        if (head) response->content_length(body ? body->size() : text.size() + 1);
        auto self = this->shared_from_this();
        http::async_write(ws.next_layer(), *response, [this, self, response](beast::error_code, std::size_t) {
            beast::error_code ignored;
            beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_send, ignored);
        });
    }

    void onRequest(http::request<http::empty_body> request) {
        std::string target(request.target());
        std::string query;
        if (std::size_t mark = target.find('?'); mark != std::string::npos) {
            query = target.substr(mark + 1);
            target.resize(mark);
        }
        if (std::string problem = hostProblem(request); !problem.empty()) {
            refused(ip, "requests (" + problem + ")");
            return respond(http::status::forbidden, problem);
        }
        if (!websocket::is_upgrade(request)) {
            bool head = request.method() == http::verb::head;
            if (request.method() != http::verb::get && !head)
                return respond(http::status::method_not_allowed, "only GET");
            std::string name = target == "/" ? "index.html" : target.substr(1);
            auto file = webFiles.find(name);
            if (file == webFiles.end()) return respond(http::status::not_found, "not found");
            return respond(http::status::ok, "", file->second.type, &file->second.body, head);
        }
        path = target.size() > 1 ? target.substr(1) : "";
        if (path != "new" && !validRoomCode(path))
            return respond(http::status::not_found, "join ws://HOST:PORT/new or ws://HOST:PORT/CODE");
        if (int(use(ip).refusals.size()) >= netOptions.refusedPerMinute) {
            refused(ip, "joins (too many refused joins this minute)");
            return respond(http::status::too_many_requests, "too many refused joins from this address: wait a minute");
        }
        watch = query == "watch";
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
        std::ostringstream head;
        head << request;
        std::string bytes = head.str() + beast::buffers_to_string(buffer.data());
        buffer.consume(buffer.size());
        auto self = this->shared_from_this();
        ws.async_accept(asio::buffer(bytes), [this, self](beast::error_code ec) {
            if (ec) return;
            upgraded = true;
            timer.expires_after(seconds(HELLO_TIMEOUT));
            timer.async_wait([this, self](beast::error_code ec) {
                if (!ec && !welcomed) refuse(websocket::close_code::policy_error, "no hello in time", "connections (no hello in time)");
            });
            readMessage();
        });
    }

    void readMessage() {
        auto self = this->shared_from_this();
        ws.async_read(buffer, [this, self](beast::error_code ec, std::size_t) {
            if (ec) {
                if (ec == websocket::error::message_too_big) log("%s: closed: a message too big", address.c_str());
                return left();
            }
            std::string bytes = beast::buffers_to_string(buffer.data());
            buffer.consume(buffer.size());
            if (closing) return readMessage();
            if (!ws.got_binary()) return finish(websocket::close_code::policy_error, "text messages are not spoken here");
            onMessage(bytes);
            readMessage();
        });
    }

    void onMessage(const std::string& bytes) {
        ClientMessage message;
        std::string error;
        if (!decodeClientMessage(bytes, message, error)) return finish(websocket::close_code::policy_error, error);
        if (message.type == MSG_HELLO) {
            if (welcomed) return finish(websocket::close_code::policy_error, "a second hello");
            if (message.version != PROTOCOL_VERSION)
                return finish(CLOSE_UPDATE, "this server speaks protocol " + std::to_string(PROTOCOL_VERSION) +
                                                ", the client " + std::to_string(message.version) +
                                                ": update zandrovia");
            return enter();
        }
        if (!welcomed) return finish(websocket::close_code::policy_error, "a key before the hello");
        auto now = Clock::now();
        tokens = std::min(KEY_BURST, tokens + std::chrono::duration<double>(now - tokensAt).count() * KEYS_PER_SECOND);
        tokensAt = now;
        if (tokens < 1) return finish(websocket::close_code::policy_error, "more than 60 keys a second");
        tokens -= 1;
        if (seat != 0 && room && !room->ended) room->sendKey(seat, message.key);
    }

    void enter() {
        constexpr auto LATER = websocket::close_code::try_again_later;
        if (path == "new") {
            AddressUse& mine = use(ip);
            if (int(rooms.size()) >= netOptions.maxRooms)
                return refuse(LATER, "the server has no room for another room", "rooms (the server is full)");
            if (mine.roomsAlive >= netOptions.roomsPerAddress)
                return refuse(LATER, "this address has " + std::to_string(mine.roomsAlive) + " rooms already",
                              "rooms (too many alive)");
            if (int(mine.roomsMade.size()) >= netOptions.roomsPerMinute)
                return refuse(LATER, "this address made " + std::to_string(mine.roomsMade.size()) +
                                         " rooms in the last minute: wait a little", "rooms (too many a minute)");
            room = startRoom(ip);
            if (!room) return finish(websocket::close_code::internal_error, "the server could not start a room");
        } else {
            auto found = rooms.find(path);
            if (found == rooms.end() || found->second->ended)
                return refuse(websocket::close_code::policy_error, "no such room here (it may have ended)",
                              "joins (no such room)", true);
            room = found->second;
        }
        int given = room->join(this->shared_from_this(), watch);
        if (given < 0) {
            room = nullptr;
            return refuse(LATER, "the room is full", "joins (the room is full)", true);
        }
        welcomed = true;
        timer.cancel();
        log("%s joined room %s as %s", address.c_str(), shortCode(room->code).c_str(),
            seat ? ("player " + std::to_string(seat)).c_str() : "a watcher");
        send(std::make_shared<const std::string>(encodeWelcome(seat, room->code)));
        if (room->haveScreen) send(std::make_shared<const std::string>(encodeScreen(room->model, room->model, true)));
    }

    void send(const Message& message) override {
        if (closing) return;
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
        ws.async_write(asio::buffer(*queue.front()), [this, self](beast::error_code ec, std::size_t) {
            writing = false;
            if (ec) return abort();
            queuedBytes -= queue.front()->size();
            queue.pop_front();
            frontSince = Clock::now();
            if (!queue.empty()) writeNext();  // what was queued goes out first: the last screen, the end
            else if (closing) sendClose();
        });
    }

    // Closes with a reason once what is queued is out; a peer that does not take it in
    // time is cut off.
    void finish(websocket::close_code code, const std::string& reason) override {
        if (closing) return;
        closing = true;
        closeCode = code;
        closeReason = reason.substr(0, 120);
        if (code != websocket::close_code::normal && !quiet) log("%s: closed: %s", address.c_str(), closeReason.c_str());
        leaveRoom();
        auto self = this->shared_from_this();
        timer.cancel();
        timer.expires_after(CLOSE_TIMEOUT);
        timer.async_wait([this, self](beast::error_code ec) {
            if (!ec) abort();
        });
        if (!writing) sendClose();
    }

    websocket::close_code closeCode = websocket::close_code::normal;
    std::string closeReason;

    void sendClose() {
        if (!upgraded) return abort();
        auto self = this->shared_from_this();
        writing = true;
        ws.async_close(websocket::close_reason(closeCode, closeReason), [this, self](beast::error_code) {
            writing = false;
            timer.cancel();
        });
    }

    void abort() {
        closing = true;
        leaveRoom();
        timer.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
    }

    void leaveRoom() {
        if (!room) return;
        auto r = std::move(room);
        room = nullptr;
        r->leave(this);
    }

    void left() {
        timer.cancel();
        leaveRoom();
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
    acceptor.async_accept([&acceptor](beast::error_code ec, tcp::socket socket) {
        if (stopping) return;
        if (ec && ec != asio::error::connection_aborted) return pauseAccepting(acceptor, ec);
        if (!ec) {
            beast::error_code unknown;
            auto peer = socket.remote_endpoint(unknown);
            std::string ip = unknown ? "?" : peer.address().to_string();
            auto known = addresses.find(ip);
            if (connections >= netOptions.maxClients || (known != addresses.end() && known->second.connections >= netOptions.maxPerAddress)) {
                refused(ip, connections >= netOptions.maxClients ? "connections (the server is full)"
                                                                 : "connections (too many from one address)");
                beast::error_code ignored;
                socket.close(ignored);  // too busy: not even an answer
            } else if (tls) {
                std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(std::move(socket), *tls)->start();
            } else {
                std::make_shared<Connection<beast::tcp_stream>>(std::move(socket))->start();
            }
        }
        accept(acceptor);
    });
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
            if (!ownStop && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                log("room %s (process %d): %s", shortCode(room->code).c_str(), int(pid),
                    exitCause(status, room->haveScreen).c_str());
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
    asio::io_context context(1);
    io = &context;
    ssl::context tlsContext(ssl::context::tls_server);
    if (!netOptions.cert.empty()) {
        beast::error_code ec;
        tlsContext.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                               ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
        tlsContext.use_certificate_chain_file(netOptions.cert, ec);
        if (!ec) tlsContext.use_private_key_file(netOptions.key, ssl::context::pem, ec);
        if (ec) {
            std::fprintf(stderr, "zandrovia: cannot use the certificate and key: %s\n", ec.message().c_str());
            std::exit(2);
        }
        tls = &tlsContext;
    }
    tcp::acceptor acceptor(context);
    try {
        tcp::resolver resolver(context);
        auto results = resolver.resolve(where.host, std::to_string(where.port), tcp::resolver::passive);
        tcp::endpoint endpoint = results.begin()->endpoint();
        acceptor.open(endpoint.protocol());
        acceptor.set_option(asio::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zandrovia: cannot serve on %s: %s\n", netOptions.serve.c_str(), e.what());
        std::exit(2);
    }
    if (netOptions.web.empty()) {
        // The page is found as the game finds its data: the first web/ with an index.
        std::vector<std::string> tried;
        for (const std::string& folder : dataFolders()) {
            std::error_code ec;
            tried.push_back(folder + "/web");
            if (std::filesystem::is_regular_file(folder + "/web/index.html", ec)) {
                loadWebFiles(folder + "/web");
                break;
            }
        }
        if (webFiles.empty()) {
            std::string list;
            for (const std::string& folder : tried) list += (list.empty() ? "" : ", ") + folder;
            log("no page to serve (looked in %s); --web DIR names one", list.c_str());
        }
    } else {
        loadWebFiles(netOptions.web);
    }
    ::signal(SIGPIPE, SIG_IGN);
    // Past a file-size limit a write fails rather than kill: a room's recording that hits
    // it stops and says so (the rooms inherit this), and so does the log.
    ::signal(SIGXFSZ, SIG_IGN);
    auto local = acceptor.local_endpoint();
    std::string host = where.host;
    if (local.address().is_v6() && host.find(':') != std::string::npos) host = "[" + host + "]";
    advertised = std::string(tls ? "wss://" : "ws://") + host + ":" + std::to_string(local.port());
    log("zandrovia %s serving rooms on %s; a new room: zandrovia --join %s/new", PROGRAM_VERSION, advertised.c_str(),
        advertised.c_str());
    if (recordDir >= 0) log("every room records into %s", recordDirName.c_str());
    if (webFiles.count("index.html")) {  // the page joins the room its address names after the #
        std::string page = std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(local.port());
        log("in a browser: %s/#new makes a room, %s/#CODE joins one", page.c_str(), page.c_str());
    }
    std::fflush(stderr);

    learnHosts(where.host);
    asio::steady_timer pause(context), summary(context);
    acceptPause = &pause;
    summarise(summary);
    accept(acceptor);
    asio::signal_set children(context, SIGCHLD);
    reapRooms(children);
    asio::signal_set stops(context, SIGINT, SIGTERM, SIGHUP);
    asio::steady_timer last(context);
    stops.async_wait([&](beast::error_code ec, int) {
        if (ec) return;
        stopping = true;
        beast::error_code ignored;
        acceptor.close(ignored);
        pause.cancel();
        summary.cancel();
        logRefusals();
        log("stopping: %zu room(s) closed", rooms.size());
        for (auto rooms_ = rooms; auto& [code, room] : rooms_) {
            if (room->pid > 0) ::kill(room->pid, SIGTERM);
            room->end(websocket::close_code::going_away, "the server is stopping");
        }
        last.expires_after(std::chrono::milliseconds(500));
        last.async_wait([&](beast::error_code) { context.stop(); });
    });
    context.run();
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    std::exit(0);
}

}  // namespace zandrovia
