// The clients (--join URL): one WebSocket to a room through Boost.Beast; the mirrored
// screen is the kit's own screen model, so the terminal and window backends draw it as
// they draw a local game, with their own display clock, colours and sound.
//
// Sections: the link, the room's messages, terminal and window, headless script.
//
// The game's thread polls the link's io_context between its own polls of the backend:
// nothing here runs on another thread.
#include "console/net/net.h"
#include "console/net/protocol.h"
#include "console/net/url.h"
#include "console/core/messages.h"
#include "console/headless/script.h"

#include <utility>  // before Asio: its 1.74 headers miss it for std::exchange

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace zandrovia {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr auto CONNECT_TIMEOUT = std::chrono::seconds(10);

// The link --------------------------------------------------------------------

struct Link {
    // The rest of the client holds only this base, so it need not know whether the stream beneath
    // is plain TCP or TLS.
    virtual ~Link() = default;
    virtual void send(std::string message) = 0;
    virtual void close() = 0;
    std::deque<std::string> inbox;  // messages of the server, in order
    bool open = false;              // the WebSocket is up
    bool done = false;              // it is over; why says how
    std::string why;
    int closeCode = 0;
};

// A link runs as a chain of handlers: start resolves, connects and does the TLS handshake, upgrade
// turns the stream into a WebSocket, and read then rearms itself for each message. Handlers run
// only while the game's thread runs io. Each captures self, which keeps the link alive while its
// operation is pending. Any failure ends in fail.
template <class Next>
struct LinkOf : Link, std::enable_shared_from_this<LinkOf<Next>> {
    static constexpr bool TLS = !std::is_same_v<Next, beast::tcp_stream>;
    tcp::resolver resolver;
    websocket::stream<Next> ws;
    beast::flat_buffer buffer;
    // The front message is the one being written and must stay in place until its write completes;
    // the others wait behind it.
    std::deque<std::string> outbox;
    // Set by close: new messages are dropped from then on, but those already in the outbox still
    // go out.
    bool closing = false;
    JoinAddress address;
    // The server's HTTP answer to the upgrade; when it refuses, the body may say why.
    websocket::response_type response;

    template <class... Args>
    LinkOf(asio::io_context& io, const JoinAddress& a, Args&... args) : resolver(io), ws(io, args...), address(a) {}

    // The first reason stands. When a link ends, several pending operations may each report an
    // error, and the later ones must not overwrite why.
    void fail(const std::string& what) {
        if (done) return;
        done = true;
        why = what;
    }

    // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
    // link.
    void start() {
        auto self = this->shared_from_this();
        resolver.async_resolve(address.server.host, std::to_string(address.server.port),
                               [this, self](beast::error_code ec, tcp::resolver::results_type results) {
            if (ec) return fail("cannot find the server " + address.server.host + ": " + ec.message());
            // One deadline covers the connection attempts and the TLS handshake after them;
            // looking up the name comes before it and is bounded only by enterRoom.
            beast::get_lowest_layer(ws).expires_after(CONNECT_TIMEOUT);
            beast::get_lowest_layer(ws).async_connect(results, [this, self](beast::error_code ec, tcp::endpoint) {
                if (ec) return fail("cannot reach the server " + address.hostHeader() + ": " + ec.message());
                if constexpr (TLS) {
                    // The name goes into the first TLS message, so it must be set before the
                    // handshake; a server with several hosts picks its certificate by it.
                    if (!SSL_set_tlsext_host_name(ws.next_layer().native_handle(), address.server.host.c_str()))
                        return fail("cannot name the server for TLS");
                    // The context checks the certificate's chain; this callback adds that the
                    // certificate is for the host that was asked for.
                    if (!netOptions.insecure) ws.next_layer().set_verify_callback(ssl::host_name_verification(address.server.host));
                    ws.next_layer().async_handshake(ssl::stream_base::client, [this, self](beast::error_code ec) {
                        if (ec) return fail("TLS with " + address.hostHeader() + " failed: " + ec.message());
                        upgrade();
                    });
                } else {
                    upgrade();
                }
            });
        });
    }

    void upgrade() {
        // The TCP stream's deadline from start would otherwise still run and cut the WebSocket off
        // after ten seconds; the WebSocket's own timeouts take over here.
        beast::get_lowest_layer(ws).expires_never();
        ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        ws.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& request) { request.set(http::field::user_agent, "zandrovia"); }));
        // A larger message makes the read fail, which ends the link.
        ws.read_message_max(SERVER_MESSAGE_MAX);
        ws.binary(true);
        auto self = this->shared_from_this();
        std::string target = "/" + address.room + (address.watch ? "?watch" : "");
        ws.async_handshake(response, address.hostHeader(), target, [this, self](beast::error_code ec) {
            if (ec) {
                std::string said = response.body();
                while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
                // The server's words reach the terminal only as printable text.
                return fail("the server " + address.hostHeader() + " refused: " +
                            (said.empty() ? ec.message() : echo(said, 120)));
            }
            // Set before the hello, because send drops everything while the link is not open.
            open = true;
            send(encodeHello());
            read();
        });
    }

    // Reads one message and starts the next read from its own handler, so there is never more than
    // one read pending, as Beast requires.
    void read() {
        auto self = this->shared_from_this();
        ws.async_read(buffer, [this, self](beast::error_code ec, std::size_t) {
            if (ec) {
                closeCode = ws.reason().code;
                std::string reason = echo(std::string_view(ws.reason().reason.data(), ws.reason().reason.size()), 123);
                // This error means a proper closing handshake, so the server's own reason is shown
                // if it gave one; other errors count as a lost connection.
                if (ec == websocket::error::closed) return fail(reason.empty() ? "the server closed the connection" : reason);
                return fail("the connection was lost: " + ec.message());
            }
            inbox.push_back(beast::buffers_to_string(buffer.data()));
            // Without this the next message would be appended to this one.
            buffer.consume(buffer.size());
            read();
        });
    }

    void send(std::string message) override {
        if (!open || closing || done) return;
        outbox.push_back(std::move(message));
        // A size of 1 means no write was running. Otherwise the running write's handler picks the
        // message up: of three quick keys, the first starts a write and the other two wait their
        // turn.
        if (outbox.size() == 1) write();
    }

    void write() {
        auto self = this->shared_from_this();
        ws.async_write(asio::buffer(outbox.front()), [this, self](beast::error_code ec, std::size_t) {
            if (ec) return fail("the connection was lost: " + ec.message());
            // Only now may the string go: the write used its bytes in place, not a copy.
            outbox.pop_front();
            if (!outbox.empty()) write();
            else if (closing) closeNow();
        });
    }

    // Only begins the closing: io must keep running afterwards for the close to reach the server.
    // Before the WebSocket is up there is nobody to tell, so the link is over at once. With
    // messages still in the outbox, the last write's handler starts the close.
    void close() override {
        if (closing || done) return;
        closing = true;
        if (!open) {
            done = true;
            why = "left";
            return;
        }
        if (outbox.empty()) closeNow();
    }

    void closeNow() {
        auto self = this->shared_from_this();
        // The outcome of the close does not matter; if the pending read has ended the link first,
        // its reason stays.
        ws.async_close(websocket::close_code::normal, [this, self](beast::error_code) { fail("left"); });
    }
};

asio::io_context io;
std::unique_ptr<ssl::context> tlsClient;
std::shared_ptr<Link> link;
JoinAddress address;
Welcome welcome;
// Until this is set, takeMessages accepts nothing but a welcome; after it, a second welcome counts
// as a bad message.
bool welcomed = false;
bool roomEnded = false;
// The status the end message carried, which becomes this program's exit status.
int roomStatus = 0;

// Only starts the link and returns before anything has been connected; the work happens in later
// runs of io.
std::shared_ptr<Link> connect() {
    if (address.tls) {
        tlsClient = std::make_unique<ssl::context>(ssl::context::tls_client);
        tlsClient->set_default_verify_paths();
        tlsClient->set_verify_mode(netOptions.insecure ? ssl::verify_none : ssl::verify_peer);
        auto made = std::make_shared<LinkOf<beast::ssl_stream<beast::tcp_stream>>>(io, address, *tlsClient);
        made->start();
        return made;
    }
    auto made = std::make_shared<LinkOf<beast::tcp_stream>>(io, address);
    made->start();
    return made;
}

// The room's messages ---------------------------------------------------------

// Takes the messages that have arrived; false when the link is over (why in lostWhy).
std::string lostWhy;

// Applies everything in the inbox before looking at the link's state, so messages that arrived
// just before a close still count. With sound false the backend is never touched, which the calls
// made before playScreen has chosen one rely on.
bool takeMessages(bool sound) {
    // Runs the handlers that are ready and returns without waiting.
    io.poll();
    while (!link->inbox.empty() && !roomEnded) {
        std::string message = std::move(link->inbox.front());
        link->inbox.pop_front();
        std::string error;
        uint8_t type = message.empty() ? 0 : uint8_t(message[0]);
        bool ok = true;
        if (type == MSG_WELCOME && !welcomed) {
            ok = decodeWelcome(message, welcome, error);
            if (ok && welcome.version != PROTOCOL_VERSION) {
                lostWhy = "the server speaks protocol " + std::to_string(welcome.version) + ", this client " +
                          std::to_string(PROTOCOL_VERSION) + ": update zandrovia";
                return false;
            }
            welcomed = ok;
        } else if (type == MSG_SCREEN && welcomed) {
            ok = applyScreen(message, screen, error);
        } else if (type == MSG_NOTES && welcomed) {
            std::vector<NetNote> notes;
            // Decoded even when nothing will be played, so a malformed message ends the link
            // either way.
            ok = decodeNotes(message, notes, error);
            // Starts count from the moment of arrival: startMs 250 and centiHertz 44000 give a 440
            // Hz note a quarter of a second from now.
            if (ok && sound && !options.mute)
                for (const NetNote& n : notes)
                    backend->sound(Note{backend->now() + n.startMs / 1000.0, n.lengthMs / 1000.0, n.centiHertz / 100.0});
        } else if (type == MSG_END && welcomed) {
            ok = decodeEnd(message, roomStatus, error);
            roomEnded = ok;
        } else {
            ok = false;
            error = "unexpected message type " + std::to_string(type);
        }
        if (!ok) {
            lostWhy = "the server sent a bad message (" + error + ")";
            link->close();
            return false;
        }
    }
    // Tested before the link, because a server that ends the game may close the connection right
    // after; that is an ended game, not a lost one.
    if (roomEnded) return false;
    if (link->done) {
        lostWhy = link->why;
        return false;
    }
    return true;
}

// Connects and waits for the welcome; the room's address is the first line of stderr.
void enterRoom() {
    link = connect();
    // 15 seconds in all for the lookup, the connection, both handshakes and the welcome.
    auto deadline = Clock::now() + CONNECT_TIMEOUT + std::chrono::seconds(5);
    while (!welcomed) {
        io.run_one_for(std::chrono::milliseconds(20));
        // If the end of the game or of the link arrives together with the welcome, the room was
        // still entered; the caller's next takeMessages reports it.
        if (!takeMessages(false) && !welcomed) {
            std::fprintf(stderr, "zandrovia: %s\n", lostWhy.empty() ? "the server did not answer" : lostWhy.c_str());
            std::exit(1);
        }
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "zandrovia: the server %s did not let this client in\n", address.hostHeader().c_str());
            std::exit(1);
        }
    }
    std::fprintf(stderr, "%s\n", address.roomUrl(welcome.roomCode).c_str());
    std::fflush(stderr);
}

// Seat 0 is a watcher.
std::string seatName() {
    return welcome.seat ? "player " + std::to_string(welcome.seat) : std::string("watching");
}

// Terminal and window ---------------------------------------------------------

// The terminal's title shows the room's address; the title it had comes back after.
void terminalTitle(bool set) {
    if (options.window) return;
    // The first sequence saves the old title on the terminal's stack and the second sets the new
    // one; the other branch takes the saved title back, so calls with true and false must pair up.
    std::string bytes = set ? "\x1b[22;0t\x1b]0;Zandrovia " + address.roomUrl(welcome.roomCode) + " (" + seatName() + ")\x07"
                            : std::string("\x1b[23;0t");
    ssize_t ignored = ::write(1, bytes.data(), bytes.size());
    (void)ignored;
}

// The backend is closed before the message is printed, so the two do not share the screen, and the
// status close returns is the one the program exits with.
[[noreturn]] void leaveScreen(int status, const std::string& message) {
    terminalTitle(false);
    status = backend->close(status);
    std::fprintf(stderr, "zandrovia: %s\n", message.c_str());
    std::exit(status);
}

// Needs enterRoom to have succeeded, since the titles and the way back to the seat use the
// welcome's room code and seat.
[[noreturn]] void playScreen() {
    backend = options.window ? &windowBackend : &terminalBackend;
    if (options.window) options.title = "Zandrovia " + address.roomUrl(welcome.roomCode) + " (" + seatName() + ")";
    if (!backend->open()) {
        link->close();
        // The close has only been started; this gives it a moment to go out before the exit.
        io.run_for(std::chrono::milliseconds(200));
        std::exit(2);
    }
    terminalTitle(true);
    for (;;) {
        if (!takeMessages(true)) {
            presentFinalScreen();
            if (roomEnded) leaveScreen(roomStatus, "the game has ended");
            leaveScreen(1, "left the room: " + lostWhy + "\nzandrovia: to come back to your seat: zandrovia --join " +
                               address.roomUrl(welcome.roomCode));
        }
        std::string key = pollKey();
        // A key changes nothing here: its effect shows when the server sends the next screen.
        if (!key.empty()) link->send(encodeKey(key));
    }
}

// Headless script -------------------------------------------------------------
// The headless runner's commands against the mirrored screen in real time: key sends,
// wait and run take real seconds, screen, colours and time read.
constexpr double WAIT_LIMIT = 60;

enum class Kind { Key, Wait, Run, Screen, Colours, Time };
struct Command {
    Kind kind;
    std::string text;
    double seconds = 0;
    int line = 0;
};

[[noreturn]] void scriptError(int line, const std::string& message) {
    std::fprintf(stderr, "zandrovia: %s:%d: %s\n", options.script.c_str(), line, message.c_str());
    std::exit(2);
}

// One command a line, its word split from the rest at the first space. Indentation, blank lines
// and lines starting with # are skipped, and the first faulty line ends the program.
std::vector<Command> loadScript() {
    std::ifstream in(options.script, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zandrovia: cannot read the script '%s'\n", options.script.c_str());
        std::exit(2);
    }
    std::vector<Command> script;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line = line.substr(first);
        std::size_t blank = line.find(' ');
        std::string word = line.substr(0, blank), rest = blank == std::string::npos ? "" : line.substr(blank + 1);
        // The rest without a trailing comment: "run 2 # pause" leaves "2".
        std::string bare = rest.substr(0, rest.find(" #"));
        Command command{Kind::Key, "", 0, number};
        if (word == "key") {
            command.text = scriptKeyText(rest.size() == 1 ? rest : bare);
            if (command.text.empty()) scriptError(number, "key needs a printable character or a key name, not '" + rest + "'");
        } else if (word == "wait") {
            command.kind = Kind::Wait;
            // The whole rest, comment sign included, so "wait Room #3" looks for "Room #3".
            command.text = rest;
            if (rest.empty()) scriptError(number, "wait needs a text");
        } else if (word == "run") {
            command.kind = Kind::Run;
            char* end = nullptr;
            command.seconds = std::strtod(bare.c_str(), &end);
            // The number must fill the whole text, so "2x" fails at the x; the negated comparison
            // also turns away NaN.
            if (bare.empty() || *end != '\0' || !(command.seconds >= 0) || command.seconds > 1e6)
                scriptError(number, "run needs a number of seconds, not '" + rest + "'");
        } else if (word == "screen" || word == "colours" || word == "time") {
            command.kind = word == "screen" ? Kind::Screen : word == "colours" ? Kind::Colours : Kind::Time;
        } else {
            scriptError(number, "unknown command '" + word + "'");
        }
        script.push_back(command);
    }
    return script;
}

// Takes the row function, so text and colours share one format; rows count from 1 and a line of
// "--" ends each print.
void printRows(std::string (*row)(int)) {
    std::string out;
    for (int r = 1; r <= SCREEN_ROWS; ++r) out += row(r) + "\n";
    out += "--\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

// The text must lie within one row; it is not found when it wraps onto the next.
bool onScreen(const std::string& text) {
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        if (screenRowText(row).find(text) != std::string::npos) return true;
    return false;
}

[[noreturn]] void playScript() {
    // Read before the room is entered, so a faulty script never takes a seat.
    std::vector<Command> script = loadScript();
    enterRoom();
    auto start = Clock::now();
    auto seconds = [](Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); };
    bool live = true;
    for (const Command& command : script) {
        auto began = Clock::now();
        // Each pass takes the messages, tests the command, then waits up to 2 ms for the link.
        // Key, screen, colours and time finish in the first pass; run and wait may stay for many.
        for (;;) {
            // Once the link is over the screen stays as it was last, and the remaining commands
            // work on that: keys are dropped, runs end at once and waits succeed or fail
            // immediately.
            if (live && !takeMessages(false)) live = false;
            bool finished = true;
            switch (command.kind) {
                case Kind::Key:
                    if (live) link->send(encodeKey(command.text));
                    break;
                case Kind::Screen: printRows(screenRowText); break;
                case Kind::Colours: printRows(screenRowColours); break;
                case Kind::Time: std::printf("%.3f\n", seconds(start)); std::fflush(stdout); break;
                case Kind::Run: finished = !live || seconds(began) >= command.seconds; break;
                case Kind::Wait:
                    finished = onScreen(command.text);
                    // The text is looked for first, so one already on the screen succeeds without
                    // waiting. The message below spells out the 60 seconds and must change
                    // together with WAIT_LIMIT.
                    if (!finished && (!live || seconds(began) > WAIT_LIMIT)) {
                        printRows(screenRowText);
                        std::fprintf(stderr, "zandrovia: %s:%d: wait: \"%s\" %s\n", options.script.c_str(), command.line,
                                     command.text.c_str(),
                                     live ? "did not appear within 60 seconds" : "is not on the final screen");
                        if (!live && !roomEnded) std::fprintf(stderr, "zandrovia: left the room: %s\n", lostWhy.c_str());
                        if (live) link->close();
                        io.run_for(std::chrono::milliseconds(200));
                        std::exit(1);
                    }
                    break;
            }
            if (finished) break;
            io.run_one_for(std::chrono::milliseconds(2));
        }
    }
    if (live) {  // the script is over: leave the room politely
        link->close();
        // Two seconds at most for the closing handshake, so a server that does not answer cannot
        // hold up the exit.
        auto deadline = Clock::now() + std::chrono::seconds(2);
        while (!link->done && Clock::now() < deadline) io.run_one_for(std::chrono::milliseconds(20));
        std::exit(0);
    }
    if (roomEnded) std::exit(roomStatus);
    std::fprintf(stderr, "zandrovia: left the room: %s\n", lostWhy.c_str());
    std::exit(1);
}

}  // namespace

void runClient() {
    std::string error;
    if (!parseJoinUrl(netOptions.join, address, error)) {
        printMessage("--join " + echo(netOptions.join) + ": " + error);
        std::exit(2);
    }
    if (netOptions.watch) address.watch = true;
    // Reset before the room is entered, because enterRoom may already apply the first screen along
    // with the welcome.
    resetScreenModel();
    resetMusic();
    if (options.headless) playScript();
    enterRoom();
    playScreen();
}

}  // namespace zandrovia
