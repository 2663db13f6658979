// SPDX-License-Identifier: GPL-2.0-or-later
// Online play on loopback with the real server and rooms: key-to-screen latency, bytes
// a client receives per pass idle and walking, how many rooms of four clients keep their
// pass pacing, and the memory and CPU of a room.
//
// Every room is driven like the tests drive it: player 1 takes the menus to a match of
// four players on stage 1 of the bundled stages; players 2..4 join before it starts.
// The figures are counters of one iteration each (times in milliseconds). The rooms on
// their own double from 1 to 256, the rooms of walking players step from 64 to 320;
// NET_BENCH_ROOMS=48,96 runs those counts instead, to look closer where the pacing gives
// way. NET_BENCH_SERVER=PATH serves with another build's zandrovia.
#include "console/room/protocol.h"

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zandrovia {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double PASS_MS = 60.0 / 255 * 4 / 64 * 1000;  // the rest of one pass, 14.7 ms
constexpr double WALK_KEYS_PER_SECOND = 9;      // each player, as a person walking taps

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// The menus and the screens ---------------------------------------------------------

// What player 1 waits to see, then the keys it types, KEY_GAP apart: the language, Start,
// stage 1, four players, the match intro; the last step is the match itself.
struct MenuStep {
    const char* text;
    std::vector<std::string> keys;
};
// clang-format off
const MenuStep MENU_STEPS[] = {
    {"1 = English", {"1"}},
    {"Gotta blast 'em all", {"\r"}},
    {"STAGE SELECT", {"\r"}},
    {"HOW MANY PLAYERS", {"+", "+", "\r"}},
    {"Press any key", {" "}},
    {"X=2  Y=2", {}},
};
// clang-format on
constexpr int MENU_STEP_COUNT = int(std::size(MENU_STEPS));
constexpr auto KEY_GAP = 400ms;

std::string rowText(const ScreenModel& model, int row) {
    std::string text;
    for (int c = 0; c < model.width; ++c) text += char(model.cells[row][c].code);
    return text;
}

bool shows(const ScreenModel& model, const std::string& text) {
    for (int r = 0; r < SCREEN_ROWS; ++r)
        if (rowText(model, r).find(text) != std::string::npos) return true;
    return false;
}

// The first coordinates on the screen: player 1's, at the top of the panel.
std::string playerOnePanel(const ScreenModel& model) {
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        std::string row = rowText(model, r);
        if (std::size_t at = row.find("X="); at != std::string::npos) return row.substr(at, 10);
    }
    return "";
}

// Pass pacing -------------------------------------------------------------------------

// How far the screens of one room fall from the beat of its passes, while measuring; a
// screen after a cue is left out, as in pass_pacing_bench (the cue lengthens its pass).
struct Pace {
    Clock::time_point last{};
    bool cue = false;
    std::vector<double> errors;

    void note(uint8_t type, Clock::time_point t, bool measuring) {
        if (type == MSG_NOTES) cue = true;
        if (type != MSG_SCREEN) return;
        if (measuring && last != Clock::time_point{} && !cue) {
            double interval = ms(t - last);
            double passes = std::round(interval / PASS_MS);
            if (passes == 0 && interval < PASS_MS / 4) return;  // a second screen of one pass: no beat
            errors.push_back(std::fabs(interval - std::max(1.0, passes) * PASS_MS));
        }
        cue = false;
        last = t;
    }
};

// The rooms' paces together: the worst room's 99th percentile, the rooms above 2 ms,
// the median of every screen.
struct PaceFigures {
    double worst = 0;
    int late = 0, measured = 0;
    std::vector<double> all;

    void add(const Pace& pace) {
        if (pace.errors.empty()) return;
        ++measured;
        double p99 = percentile(pace.errors, 0.99);
        worst = std::max(worst, p99);
        late += p99 > 2.0;
        all.insert(all.end(), pace.errors.begin(), pace.errors.end());
    }
    void report(benchmark::State& state, int rooms) const {
        state.counters["rooms"] = rooms;
        state.counters["worst_room_p99_ms"] = worst;
        state.counters["median_ms"] = percentile(all, 0.5);
        state.counters["rooms_over_2ms"] = late;
    }
};

// Processes ---------------------------------------------------------------------------

// kB of a process's status or smaps_rollup field (VmRSS, Pss).
long memoryKb(pid_t pid, const char* file, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

// Seconds of CPU a process has used (user and system), or one thread of it.
double cpuSeconds(pid_t pid, pid_t thread = 0) {
    std::ifstream in("/proc/" + std::to_string(pid) + (thread ? "/task/" + std::to_string(thread) : "") + "/stat");
    std::string line;
    std::getline(in, line);
    std::size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

// Percent of one core each of the processes used on average while measure() ran.
double cpuPercentEach(const std::vector<pid_t>& pids, const std::function<void()>& measure) {
    auto total = [&] {
        double seconds = 0;
        for (pid_t pid : pids) seconds += cpuSeconds(pid);
        return seconds;
    };
    double before = total();
    auto start = Clock::now();
    measure();
    double used = total() - before;
    return pids.empty() ? 0 : 100 * used / (ms(Clock::now() - start) / 1000) / double(pids.size());
}

// The server -------------------------------------------------------------------

struct Server {
    pid_t pid = -1;
    int port = 0, metricsPort = 0;
    std::string log = std::filesystem::temp_directory_path() / ("zandrovia_net_bench_" + std::to_string(::getpid()));

    Server() {
        pid = ::fork();
        if (pid == 0) {
            if (::chdir(ZANDROVIA_SOURCE_DIR "/data") != 0) ::_exit(127);
            if (!std::freopen(log.c_str(), "w", stderr)) ::_exit(127);
            const char* binary = std::getenv("NET_BENCH_SERVER");  // another build's, to compare
            ::execl(binary && *binary ? binary : ZANDROVIA_BINARY, "zandrovia", "--serve", "127.0.0.1:0", "--max-rooms",
                    "1000", "--max-clients", "5000", "--max-per-address", "5000", "--rooms-per-minute", "5000",
                    "--rooms-per-address", "5000", "--metrics", "127.0.0.1:0", nullptr);
            ::_exit(127);
        }
        std::regex serving("serving rooms on ws://127\\.0\\.0\\.1:([0-9]+)"),
            metrics("metrics on http://127\\.0\\.0\\.1:([0-9]+)");
        for (int i = 0; i < 400 && (port == 0 || metricsPort == 0); ++i) {
            std::this_thread::sleep_for(10ms);
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            std::string s = text.str();
            std::smatch m;
            if (std::regex_search(s, m, serving)) port = std::stoi(m[1]);
            if (std::regex_search(s, m, metrics)) metricsPort = std::stoi(m[1]);
        }
    }
    std::string metrics() const {
        std::string text;
        try {
            asio::io_context io;
            tcp::socket socket(io);
            socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(metricsPort)));
            asio::write(socket, asio::buffer(std::string("GET /metrics HTTP/1.0\r\n\r\n")));
            beast::error_code ec;
            asio::read(socket, asio::dynamic_buffer(text), ec);
        } catch (const std::exception&) {}
        return text;
    }
    // The rooms' own count of passes more than 2 ms late: all of them (-1 when the server
    // counts none), and each room's by its process.
    struct LatePasses {
        long total = -1;
        std::map<pid_t, long> byRoom;
    };
    LatePasses latePasses() const {
        LatePasses late;
        const std::string text = metrics();
        std::smatch m;
        if (std::regex_search(text, m, std::regex("\nzandrovia_late_passes_total ([0-9]+)")))
            late.total = std::stol(m[1]);
        const std::regex room("\nzandrovia_room_late_passes_total\\{process=\"([0-9]+)\"\\} ([0-9]+)");
        for (std::sregex_iterator it(text.begin(), text.end(), room), end; it != end; ++it)
            late.byRoom[pid_t(std::stol((*it)[1]))] = std::stol((*it)[2]);
        return late;
    }
    ~Server() {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        std::remove(log.c_str());
    }
    // The room processes: the server's children.
    std::vector<pid_t> rooms() const {
        std::vector<pid_t> found;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            std::getline(stat, line);
            std::size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 2));
            char state;
            int ppid;
            rest >> state >> ppid;
            if (ppid == pid) found.push_back(std::stoi(name));
        }
        return found;
    }
};

// A client ----------------------------------------------------------------------

struct BenchClient : std::enable_shared_from_this<BenchClient> {
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    std::deque<std::string> outbox;
    ScreenModel mirror{};
    std::function<void(BenchClient&, uint8_t type, std::size_t bytes)> onMessage;
    std::string room;
    Clock::time_point cueUntil{};                   // when the last cue heard stops sounding
    bool open = false;

    explicit BenchClient(asio::io_context& io) : ws(io) { std::memset(mirror.palette, 0, sizeof mirror.palette); }

    void connect(int port, const std::string& target) {
        auto self = shared_from_this();
        beast::get_lowest_layer(ws).async_connect(
            tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(port)),
            [this, self, port, target](beast::error_code ec) {
                if (ec) return;
                beast::error_code ignored;
                beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);  // as browsers send
                ws.binary(true);
                ws.async_handshake("127.0.0.1:" + std::to_string(port), target, [this, self](beast::error_code ec) {
                    if (ec) return;
                    open = true;
                    send(encodeHello());
                    read();
                });
            });
    }
    void read() {
        auto self = shared_from_this();
        ws.async_read(buffer, [this, self](beast::error_code ec, std::size_t n) {
            if (ec) {
                open = false;
                return;
            }
            std::string m = beast::buffers_to_string(buffer.data());
            buffer.consume(buffer.size());
            uint8_t type = m.empty() ? 0 : uint8_t(m[0]);
            std::string error;
            if (type == MSG_SCREEN) applyScreen(m, mirror, error);
            if (std::vector<NetNote> notes; type == MSG_NOTES && decodeNotes(m, notes, error))
                for (const NetNote& note : notes)
                    cueUntil =
                        std::max(cueUntil, Clock::now() + std::chrono::milliseconds(note.startMs + note.lengthMs));
            if (type == MSG_WELCOME) {
                Welcome w;
                if (decodeWelcome(m, w, error)) room = w.roomCode;
            }
            // On the wire: the payload and a frame header of 2 bytes (4 from 126 bytes on).
            if (onMessage) onMessage(*this, type, n + (n < 126 ? 2 : 4));
            read();
        });
    }
    void send(std::string message) {
        outbox.push_back(std::move(message));
        if (outbox.size() == 1) write();
    }
    void write() {
        auto self = shared_from_this();
        ws.async_write(asio::buffer(outbox.front()), [this, self](beast::error_code ec, std::size_t) {
            if (ec) return;
            outbox.pop_front();
            if (!outbox.empty()) write();
        });
    }
};

// A room of four clients on its own thread: player 1 drives the menus to a match.
struct Room {
    asio::io_context io;
    std::shared_ptr<BenchClient> players[4];
    asio::steady_timer timer{io};
    asio::steady_timer walkers[4] = {asio::steady_timer{io}, asio::steady_timer{io}, asio::steady_timer{io},
                                     asio::steady_timer{io}};
    int port = 0;  // where its players connect, when not straight to the server
    double keysPerSecond = WALK_KEYS_PER_SECOND;
    std::atomic<bool> inMatch{false};
    int step = 0;
    std::thread thread;
    std::function<void(int player, uint8_t type, std::size_t bytes, Clock::time_point)> watch;

    void start(int serverPort) {
        if (port == 0) port = serverPort;
        for (auto& p : players) p = std::make_shared<BenchClient>(io);
        players[0]->onMessage = [this](BenchClient& c, uint8_t type, std::size_t bytes) {
            if (type == MSG_WELCOME)
                for (int i = 1; i < 4; ++i) {
                    players[i]->onMessage = [this, i](BenchClient&, uint8_t type, std::size_t bytes) {
                        if (watch) watch(i, type, bytes, Clock::now());
                    };
                    players[i]->connect(port, "/" + c.room);
                }
            if (watch) watch(0, type, bytes, Clock::now());
            if (type == MSG_SCREEN) drive(c);
        };
        players[0]->connect(port, "/new");
        thread = std::thread([this] {
            auto guard = asio::make_work_guard(io);
            io.run();
        });
    }
    void stop() {
        io.stop();
        if (thread.joinable()) thread.join();
    }
    void drive(BenchClient& p1) {
        if (step >= MENU_STEP_COUNT || !shows(p1.mirror, MENU_STEPS[step].text)) return;
        sendLater(MENU_STEPS[step].keys, 0);
        if (++step == MENU_STEP_COUNT) inMatch = true;
    }
    void sendLater(std::vector<std::string> keys, std::size_t at) {
        if (at >= keys.size()) return;
        timer.expires_after(KEY_GAP);
        timer.async_wait([this, keys, at](beast::error_code ec) {
            if (ec) return;
            players[0]->send(encodeKey(keys[at]));
            sendLater(keys, at + 1);
        });
    }
    void key(int player, const std::string& k) {
        asio::post(io, [this, player, k] { players[player]->send(encodeKey(k)); });
    }
};

// Starts the rooms (their watches set), waits until every one is a second into its
// match; false (the benchmark skipped, the rooms stopped) if one does not get there.
bool startMatches(benchmark::State& state, const Server& server, std::vector<std::unique_ptr<Room>>& rooms) {
    for (auto& room : rooms) {
        room->start(server.port);
        if (rooms.size() > 1) std::this_thread::sleep_for(20ms);
    }
    auto end = Clock::now() + 90s + 20ms * rooms.size();
    for (;;) {
        bool all = true;
        for (auto& r : rooms) all = all && r->inMatch;
        if (all) break;
        if (Clock::now() > end) {
            state.SkipWithError("not every match started");
            for (auto& r : rooms) r->stop();
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(1s);
    return true;
}

std::vector<std::unique_ptr<Room>> makeRooms(int count) {
    std::vector<std::unique_ptr<Room>> rooms;
    for (int i = 0; i < count; ++i) rooms.push_back(std::make_unique<Room>());
    return rooms;
}

// The benchmarks ------------------------------------------------------------------

void KeyToScreenLatency(benchmark::State& state) {
    for (auto _ : state) {
        Server server;
        auto rooms = makeRooms(1);
        Room& room = *rooms[0];
        std::atomic<long> sentAt{0};
        std::vector<double> latencies, withoutCues;
        std::string panel;
        bool cue = false;  // a sound cue since the key: the game stood still while it played
        room.watch = [&](int player, uint8_t type, std::size_t, Clock::time_point t) {
            if (player != 0 || !room.inMatch) return;
            if (type == MSG_NOTES) cue = true;
            if (type != MSG_SCREEN) return;
            std::string now = playerOnePanel(room.players[0]->mirror);
            long sent = sentAt.exchange(0);
            if (sent && now != panel) {
                latencies.push_back(ms(t.time_since_epoch()) - sent / 1e3);
                if (!cue) withoutCues.push_back(latencies.back());
            } else if (sent) {
                sentAt = sent;
            }
            panel = now;
        };
        if (!startMatches(state, server, rooms)) return;
        const std::string right = extendedKey(SCAN_RIGHT), left = extendedKey(SCAN_LEFT);
        for (int i = 0; i < 300; ++i) {
            asio::post(room.io, [&, i] {
                sentAt = long(ms(Clock::now().time_since_epoch()) * 1e3);
                cue = false;
                room.players[0]->send(encodeKey(i % 2 ? left : right));
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(60 + (i * 7) % 40));  // off the beat of the passes
        }
        room.stop();
        state.counters["samples"] = double(latencies.size());
        state.counters["median_ms"] = percentile(latencies, 0.5);
        state.counters["p99_ms"] = percentile(latencies, 0.99);
        state.counters["no_cue_samples"] = double(withoutCues.size());
        state.counters["no_cue_median_ms"] = percentile(withoutCues, 0.5);
        state.counters["no_cue_p99_ms"] = percentile(withoutCues, 0.99);
        state.counters["pass_ms"] = PASS_MS;
    }
}

void BytesPerPass(benchmark::State& state) {
    for (auto _ : state) {
        Server server;
        auto rooms = makeRooms(1);
        Room& room = *rooms[0];
        std::atomic<long> bytes{0};
        room.watch = [&](int player, uint8_t, std::size_t n, Clock::time_point) {
            if (player == 3 && room.inMatch) bytes += long(n);  // player 4, who only watches its screen
        };
        if (!startMatches(state, server, rooms)) return;
        auto measure = [&](bool walking) {
            bytes = 0;
            auto start = Clock::now();
            const std::string right = extendedKey(SCAN_RIGHT), left = extendedKey(SCAN_LEFT);
            for (int i = 0; i < 150; ++i) {  // 30 keys a second, as a held key repeats
                if (walking) room.key(0, (i / 20) % 2 ? left : right);
                std::this_thread::sleep_for(33ms);
            }
            return double(bytes) / (ms(Clock::now() - start) / PASS_MS);
        };
        state.counters["idle_bytes_per_pass"] = measure(false);
        state.counters["walking_bytes_per_pass"] = measure(true);
        room.stop();
    }
}

// Walking -----------------------------------------------------------------------

// A key is late when its screen comes more than five passes after it: the game's own
// queue (two keys a pass from one keyboard buffer for four players) gives up to about
// four unloaded; a relay that falls behind gives more. Two passes is the quickest a key
// can show (the pass it reaches, and its screen on the way).
constexpr double LATE_KEY_MS = 5 * PASS_MS;
constexpr double QUICK_KEY_MS = 2 * PASS_MS;

// Player n's coordinates (0..3): the n-th panel on the screen.
std::string panelOf(const ScreenModel& model, int player) {
    int seen = 0;
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        std::string row = rowText(model, r);
        for (std::size_t at = row.find("X="); at != std::string::npos; at = row.find("X=", at + 2))
            if (seen++ == player) return row.substr(at, 10);
    }
    return "";
}

// Key to screen of the keys of one room's players, each timed at its own client: from
// the key sent to the first screen where its player's coordinates moved. A key sent
// while the one before is still unseen (a wall, or a queue behind it) is not timed, and
// neither is the next move, which may be either's; both are counted unseen. A key
// during which a sound cue played is timed apart as well: the game stands still for a
// cue (up to 90 ms), by its own rule.
struct KeyTimes {
    Clock::time_point sentAt[4]{};
    bool spoiled[4] = {};
    std::string panel[4];
    std::vector<double> latencies, withoutCues;
    long keys = 0, unseen = 0;

    void sent(int player, Clock::time_point t) {
        ++keys;
        if (sentAt[player] != Clock::time_point{} || spoiled[player]) {
            ++unseen;
            spoiled[player] = true;
            sentAt[player] = {};
        } else {
            sentAt[player] = t;
        }
    }
    void screen(int player, const ScreenModel& mirror, Clock::time_point t, bool measuring,
                Clock::time_point cueUntil) {
        std::string now = panelOf(mirror, player);
        if (now != panel[player]) {
            if (sentAt[player] != Clock::time_point{} && measuring) {
                latencies.push_back(ms(t - sentAt[player]));
                if (cueUntil < sentAt[player]) withoutCues.push_back(latencies.back());
            }
            sentAt[player] = {};
            spoiled[player] = false;
        }
        panel[player] = now;
    }
};

// Every player of a room walks: left and right in turn, a little off the beat.
void walkStep(Room& room, KeyTimes& times, const std::atomic<bool>& measuring, int p, int i) {
    static const std::string right = extendedKey(SCAN_RIGHT), left = extendedKey(SCAN_LEFT);
    auto gap = std::chrono::microseconds(long(1e6 / room.keysPerSecond * (0.8 + 0.04 * ((i * 7 + p * 3) % 10))));
    room.walkers[p].expires_after(gap);
    room.walkers[p].async_wait([&room, &times, &measuring, p, i](beast::error_code ec) {
        if (ec || !room.players[p]->open) return;
        if (measuring) times.sent(p, Clock::now());
        room.players[p]->send(encodeKey(i % 2 ? left : right));
        walkStep(room, times, measuring, p, i + 1);
    });
}

void walk(Room& room, KeyTimes& times, const std::atomic<bool>& measuring) {
    asio::post(room.io, [&room, &times, &measuring] {
        for (int p = 0; p < 4; ++p) walkStep(room, times, measuring, p, p);
    });
}

// A TCP relay that holds every byte DELAY in each direction, as a far network would.
struct DelayProxy {
    static constexpr auto DELAY = 50ms;
    asio::io_context io;
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    int target;
    std::thread thread;

    struct Pipe : std::enable_shared_from_this<Pipe> {
        tcp::socket& from;
        tcp::socket& to;
        std::shared_ptr<void> keep;
        char bytes[65536];
        std::deque<std::pair<Clock::time_point, std::string>> held;
        asio::steady_timer timer;
        bool writing = false;
        Pipe(tcp::socket& f, tcp::socket& t, std::shared_ptr<void> k)
            : from(f), to(t), keep(std::move(k)), timer(f.get_executor()) {}
        void read() {
            auto self = shared_from_this();
            from.async_read_some(asio::buffer(bytes), [this, self](beast::error_code ec, std::size_t n) {
                if (ec) return;
                held.push_back({Clock::now() + DELAY, std::string(bytes, n)});
                if (held.size() == 1 && !writing) later();
                read();
            });
        }
        void later() {
            auto self = shared_from_this();
            timer.expires_at(held.front().first);
            timer.async_wait([this, self](beast::error_code ec) {
                if (ec) return;
                writing = true;
                asio::async_write(to, asio::buffer(held.front().second),
                                  [this, self](beast::error_code ec, std::size_t) {
                                      writing = false;
                                      if (ec) return;
                                      held.pop_front();
                                      if (!held.empty()) later();
                                  });
            });
        }
    };
    struct Link {
        tcp::socket near, far;
        explicit Link(asio::io_context& io) : near(io), far(io) {}
    };

    explicit DelayProxy(int serverPort) : target(serverPort) {
        accept();
        thread = std::thread([this] { io.run(); });
    }
    ~DelayProxy() {
        io.stop();
        thread.join();
    }
    int port() const { return acceptor.local_endpoint().port(); }
    void accept() {
        auto link = std::make_shared<Link>(io);
        acceptor.async_accept(link->near, [this, link](beast::error_code ec) {
            if (ec) return;
            link->far.async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(target)),
                                    [link](beast::error_code ec) {
                                        if (ec) return;
                                        beast::error_code ignored;  // the delay is the network's, not Nagle's
                                        link->near.set_option(tcp::no_delay(true), ignored);
                                        link->far.set_option(tcp::no_delay(true), ignored);
                                        std::make_shared<Pipe>(link->near, link->far, link)->read();
                                        std::make_shared<Pipe>(link->far, link->near, link)->read();
                                    });
            accept();
        });
    }
};

// Rooms of four at once, every player walking, timed at their clients (through the
// server and this benchmark's own connections), with the CPU and memory of the rooms
// and the server. One room more plays through DelayProxy: key to screen over a far
// network, with the server as loaded as the rest make it. The pacing that counts is
// the rooms' own clock (rooms_pacing_within_2ms_p99, late_passes_percent, from the
// server's metrics): the beat of screens at the clients (screen_beat_*) takes in the
// relay and this benchmark's own thread for every room as well.
void RoomsOfFour(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        Server server;
        DelayProxy proxy(server.port);
        auto rooms = makeRooms(count + 1);
        rooms[count]->port = proxy.port();
        rooms[count]->keysPerSecond = 3;  // a key's screen comes back before the next key goes
        std::vector<Pace> paces(count + 1);
        std::vector<KeyTimes> times(count + 1);
        std::atomic<bool> measuring{false};
        for (int i = 0; i <= count; ++i)
            rooms[i]->watch = [&, i](int player, uint8_t type, std::size_t, Clock::time_point t) {
                if (player == 3) paces[i].note(type, t, measuring);
                if (type == MSG_SCREEN && rooms[i]->inMatch)
                    times[i].screen(player, rooms[i]->players[player]->mirror, t, measuring,
                                    rooms[i]->players[player]->cueUntil);
            };
        if (!startMatches(state, server, rooms)) return;
        for (int i = 0; i <= count; ++i) walk(*rooms[i], times[i], measuring);
        std::this_thread::sleep_for(2s);
        auto pids = server.rooms();
        double serverCpu = 0;
        Server::LatePasses lateBefore, lateAfter;
        Clock::time_point lateFrom, lateTo;
        double controlCpu = 0;  // the server's first thread: all of it with one thread
        double roomCpu = cpuPercentEach(pids, [&] {
            serverCpu = cpuPercentEach({server.pid}, [&] {
                lateBefore = server.latePasses();
                lateFrom = Clock::now();
                const double controlBefore = cpuSeconds(server.pid, server.pid);
                const auto from = Clock::now();
                measuring = true;
                std::this_thread::sleep_for(10s);
                measuring = false;
                controlCpu =
                    100 * (cpuSeconds(server.pid, server.pid) - controlBefore) / (ms(Clock::now() - from) / 1000);
                lateAfter = server.latePasses();
                lateTo = Clock::now();
            });
        });
        long rss = 0, pss = 0;
        for (pid_t pid : pids) {
            rss += memoryKb(pid, "status", "VmRSS:");
            pss += memoryKb(pid, "smaps_rollup", "Pss:");
        }
        const long serverPss = memoryKb(server.pid, "smaps_rollup", "Pss:"),
                   serverRss = memoryKb(server.pid, "status", "VmRSS:");
        double load = 0;
        std::ifstream("/proc/loadavg") >> load;
        for (auto& r : rooms) r->stop();
        PaceFigures figures;
        std::vector<double> latencies, withoutCues;
        long keys = 0, unseen = 0;
        for (int i = 0; i < count; ++i) {
            figures.add(paces[i]);
            latencies.insert(latencies.end(), times[i].latencies.begin(), times[i].latencies.end());
            withoutCues.insert(withoutCues.end(), times[i].withoutCues.begin(), times[i].withoutCues.end());
            keys += times[i].keys;
            unseen += times[i].unseen;
        }
        auto percentOver = [](const std::vector<double>& times, double limit) {
            auto over = std::count_if(times.begin(), times.end(), [limit](double l) { return l > limit; });
            return times.empty() ? NAN : 100 * double(over) / double(times.size());
        };
        // A room keeps its pace when at most 1 % of its passes came more than 2 ms late
        // by its own clock (its 99th percentile within 2 ms), every room of the step and
        // the one through the proxy.
        const double passes = ms(lateTo - lateFrom) / PASS_MS;
        int keepPace = 0, counted = 0;
        for (const auto& [pid, late] : lateAfter.byRoom)
            if (auto before = lateBefore.byRoom.find(pid); before != lateBefore.byRoom.end()) {
                ++counted;
                keepPace += double(late - before->second) <= passes / 100;
            }
        state.counters["rooms"] = count;
        state.counters["rooms_pacing_within_2ms_p99"] = counted ? keepPace : NAN;
        state.counters["rooms_counted_for_pacing"] = counted;
        state.counters["late_passes_percent"] =
            lateBefore.total < 0 ? NAN : 100 * double(lateAfter.total - lateBefore.total) / (passes * (count + 1));
        // The beat of screens at one client of each room: the relay and this benchmark's
        // own threads besides the rooms' pace.
        state.counters["screen_beat_rooms_over_2ms"] = figures.late;
        state.counters["screen_beat_worst_room_p99_ms"] = figures.worst;
        state.counters["keys_late_percent"] = percentOver(latencies, LATE_KEY_MS);
        state.counters["keys_late_without_cue_percent"] = percentOver(withoutCues, LATE_KEY_MS);
        state.counters["keys_over_2_passes_percent"] = percentOver(latencies, QUICK_KEY_MS);
        state.counters["keys_unseen_percent"] = keys ? 100.0 * double(unseen) / double(keys) : NAN;
        state.counters["key_median_ms"] = percentile(latencies, 0.5);
        state.counters["key_p99_ms"] = percentile(latencies, 0.99);
        state.counters["proxy_key_median_ms"] = percentile(times[count].latencies, 0.5);
        state.counters["proxy_key_p99_ms"] = percentile(times[count].latencies, 0.99);
        state.counters["room_cpu_percent"] = roomCpu;
        state.counters["server_cpu_percent"] = serverCpu;
        state.counters["server_main_thread_cpu_percent"] = controlCpu;
        state.counters["room_rss_kb"] = pids.empty() ? 0 : double(rss) / double(pids.size());
        state.counters["room_pss_kb"] = pids.empty() ? 0 : double(pss) / double(pids.size());
        state.counters["server_rss_kb"] = double(serverRss);
        state.counters["server_pss_kb"] = double(serverPss);
        state.counters["load_average"] = load;
    }
}

// Rooms on their own, without the server: each a room process on a socket pair of this
// bench, driven as the server would drive it, its screens timed as they come out.
// This is the pacing of the games themselves; RoomsOfFour adds the relay and the clients.
struct DirectRoom {
    pid_t pid = -1;
    int fd = -1;
    std::string input;
    ScreenModel mirror{};
    int step = 0;
    bool inMatch = false;
    std::deque<std::pair<Clock::time_point, std::string>> keys;  // due, key text
    Pace pace;
    const char* binary = ZANDROVIA_BINARY;
    bool drive = true;  // false: it stays at its first screen

    bool start() {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(pair[1], 3);
            if (::chdir(ZANDROVIA_SOURCE_DIR "/data") != 0) ::_exit(127);
            ::execl(binary, "zandrovia", "--room", "3", nullptr);
            ::_exit(127);
        }
        ::close(pair[1]);
        fd = pair[0];
        std::memset(mirror.palette, 0, sizeof mirror.palette);
        return true;
    }
    void sendKeysDue(Clock::time_point now) {
        while (!keys.empty() && keys.front().first <= now) {
            std::string bytes = frame(encodeSeatKey(1, keys.front().second));
            if (::write(fd, bytes.data(), bytes.size()) < 0) break;
            keys.pop_front();
        }
    }
    // What the room sent: its screens timed and mirrored, the menus driven.
    void read(Clock::time_point now, bool measuring) {
        char bytes[65536];
        ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n <= 0) return;
        input.append(bytes, std::size_t(n));
        while (input.size() >= 4) {
            uint32_t length;
            std::memcpy(&length, input.data(), 4);
            if (input.size() < 4 + length) break;
            std::string message = input.substr(4, length);
            input.erase(0, 4 + length);
            uint8_t type = message.empty() ? 0 : uint8_t(message[0]);
            pace.note(type, now, measuring);
            if (type != MSG_SCREEN) continue;
            std::string error;
            applyScreen(message, mirror, error);
            if (drive && step < MENU_STEP_COUNT && shows(mirror, MENU_STEPS[step].text)) {
                auto due = now;
                for (const auto& key : MENU_STEPS[step].keys) keys.push_back({due += KEY_GAP, key});
                if (++step == MENU_STEP_COUNT) inMatch = true;
            }
        }
    }
    void stop() {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        ::close(fd);
    }
};

void RoomPacing(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        std::vector<DirectRoom> rooms(count);
        for (auto& room : rooms)
            if (!room.start()) return state.SkipWithError("no socket pair");
        std::vector<pid_t> pids;
        for (auto& room : rooms) pids.push_back(room.pid);
        auto start = Clock::now();
        Clock::time_point measureFrom{}, measureTo{};
        std::vector<double> cpuBefore;
        double roomCpu = 0;
        std::vector<pollfd> fds(count);
        for (;;) {
            auto now = Clock::now();
            if (now - start > 240s) break;
            bool all = true;
            for (auto& room : rooms) all = all && room.inMatch;
            if (all && measureFrom == Clock::time_point{}) {
                measureFrom = now + 1s;
                measureTo = measureFrom + 10s;
            }
            if (measureTo != Clock::time_point{} && now >= measureTo) break;
            const bool measuring = measureFrom != Clock::time_point{} && now >= measureFrom;
            if (measuring && cpuBefore.empty())
                for (pid_t pid : pids) cpuBefore.push_back(cpuSeconds(pid));
            for (auto& room : rooms) room.sendKeysDue(now);
            for (int i = 0; i < count; ++i) fds[i] = {rooms[i].fd, POLLIN, 0};
            ::poll(fds.data(), fds.size(), 5);
            now = Clock::now();
            for (int i = 0; i < count; ++i)
                if (fds[i].revents & POLLIN) rooms[i].read(now, measuring);
        }
        if (!cpuBefore.empty()) {
            for (int i = 0; i < count; ++i) roomCpu += cpuSeconds(pids[i]) - cpuBefore[i];
            roomCpu = 100 * roomCpu / (ms(Clock::now() - measureFrom) / 1000) / count;
        }
        PaceFigures figures;
        for (auto& room : rooms) figures.add(room.pace);
        for (auto& room : rooms) room.stop();
        if (figures.measured < count) return state.SkipWithError("not every room reached its match");
        figures.report(state, count);
        state.counters["room_cpu_percent"] = roomCpu;
    }
}

// What every thread of a process has taken so far: seconds run (schedstat, in
// nanoseconds, finer than the clock ticks of stat) and context switches, each of which
// followed a wake-up.
struct ThreadTotals {
    double seconds = 0;
    long switches = 0;
};

ThreadTotals threadTotals(pid_t pid) {
    ThreadTotals totals;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double ns = 0;
        if (schedstat >> ns) totals.seconds += ns / 1e9;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos)
                totals.switches += std::stol(line.substr(line.find(':') + 1));
    }
    return totals;
}

// A room whose game waits at its first screen (the language choice) for a key that does
// not come: CPU and wake-ups over 10 s once it has stood still for 4 s, beside a room of
// the build ZANDROVIA_BASELINE names, if any, at the same time.
void IdleRoom(benchmark::State& state) {
    const char* baseline = std::getenv("ZANDROVIA_BASELINE");
    for (auto _ : state) {
        std::vector<DirectRoom> rooms(baseline && *baseline ? 2 : 1);
        if (rooms.size() > 1) rooms[1].binary = baseline;
        for (auto& room : rooms) {
            room.drive = false;
            if (!room.start()) return state.SkipWithError("no socket pair");
        }
        std::vector<ThreadTotals> before(rooms.size());
        const auto start = Clock::now();
        Clock::time_point from{};
        std::vector<pollfd> fds(rooms.size());
        for (auto now = start; now - start < 14s; now = Clock::now()) {
            if (from == Clock::time_point{} && now - start >= 4s) {
                from = now;
                for (std::size_t i = 0; i < rooms.size(); ++i) before[i] = threadTotals(rooms[i].pid);
            }
            for (std::size_t i = 0; i < rooms.size(); ++i) fds[i] = {rooms[i].fd, POLLIN, 0};
            ::poll(fds.data(), fds.size(), 100);
            for (std::size_t i = 0; i < rooms.size(); ++i)
                if (fds[i].revents & POLLIN) rooms[i].read(Clock::now(), false);
        }
        const double seconds = ms(Clock::now() - from) / 1000;
        const char* names[] = {"", "before_"};
        std::vector<double> cpu(rooms.size());
        for (std::size_t i = 0; i < rooms.size(); ++i) {
            if (!shows(rooms[i].mirror, MENU_STEPS[0].text))
                return state.SkipWithError("a room did not show its first screen");
            const ThreadTotals after = threadTotals(rooms[i].pid);
            cpu[i] = 100 * (after.seconds - before[i].seconds) / seconds;
            state.counters[std::string(names[i]) + "room_cpu_percent"] = cpu[i];
            state.counters[std::string(names[i]) + "room_wakeups_per_s"] =
                double(after.switches - before[i].switches) / seconds;
        }
        if (rooms.size() > 1 && cpu[1] > 0) state.counters["cpu_ratio"] = cpu[0] / cpu[1];
        for (auto& room : rooms) room.stop();
    }
}

// The counts NET_BENCH_ROOMS lists, if any.
bool listedCounts(benchmark::internal::Benchmark* b) {
    const char* list = std::getenv("NET_BENCH_ROOMS");
    if (!list) return false;
    std::istringstream in(list);
    for (std::string count; std::getline(in, count, ',');)
        if (int n = std::atoi(count.c_str()); n > 0) b->Arg(n);
    return true;
}

// 1, 2, 4 ... 256 rooms on their own.
void roomCounts(benchmark::internal::Benchmark* b) {
    if (!listedCounts(b))
        for (int n = 1; n <= 256; n *= 2) b->Arg(n);
}

// Rooms of walking players around what one machine should hold: 250 rooms of four.
void walkingCounts(benchmark::internal::Benchmark* b) {
    if (!listedCounts(b))
        for (int n : {64, 128, 192, 250, 320}) b->Arg(n);
}

BENCHMARK(KeyToScreenLatency)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BytesPerPass)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(RoomPacing)->Apply(roomCounts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(RoomsOfFour)->Apply(walkingCounts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(IdleRoom)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace zandrovia

BENCHMARK_MAIN();
