// SPDX-License-Identifier: GPL-2.0-or-later
// Malformed and hostile clients against the real server on loopback: each one is
// closed with a reason (or refused at the door) while player 1 of the same room goes
// on receiving the game's screen, and a file outside the web build is never served.
#include "net/common/beast.h"
#include "console/room/protocol.h"

#include <cctype>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace zandrovia {
namespace {

using namespace std::chrono_literals;

// The real binary serving on a free port, in a folder with the bundled stages.
struct Server {
    // Stays -1 if fork fails. The destructor signals only a pid above 0, because kill with -1
    // would reach every process the user may signal.
    pid_t pid = -1;
    // 0 means that the server has not announced its port; the test checks for this before it
    // connects.
    int port = 0;
    std::filesystem::path dir;

    explicit Server(std::vector<std::string> extra) {
        // The process id keeps test processes running side by side apart. Two Server objects alive
        // in one process would share the folder, and the first to go would delete it.
        dir = std::filesystem::temp_directory_path() / ("zandrovia_hostile_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "web" / "sub");
        std::ofstream(dir / "web" / "index.html") << "<p>the page</p>";
        std::ofstream(dir / "web" / ".hidden.html") << "hidden";
        std::ofstream(dir / "web" / "sub" / "deep.html") << "deep";
        // Lies beside web, not in it, so that a request climbing out of the web folder has a real
        // file to find.
        std::ofstream(dir / "secret.txt") << "secret";
        std::filesystem::copy_file(std::filesystem::path(ZANDROVIA_SOURCE_DIR) / "data" / "KORVAX.MAP",
                                   dir / "KORVAX.MAP", std::filesystem::copy_options::overwrite_existing);
        std::string log = (dir / "server.err").string();
        pid = ::fork();
        if (pid == 0) {
            // The child leaves with _exit, which skips the exit handlers and stream flushing it
            // inherited from the test process.
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            // The redirection outlasts execv, so what the server writes to stderr lands in a file
            // that the parent can read.
            std::freopen(log.c_str(), "w", stderr);
            // Port 0 lets the system pick a free port, which is why the real number has to be read
            // back from the log.
            std::vector<std::string> args = {ZANDROVIA_BINARY, "--serve", "127.0.0.1:0", "--web",
                                             (dir / "web").string()};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            // The pointers lead into the strings of args, so args must not change between here and
            // execv. The list ends with a null pointer, as execv requires.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        const std::string serving = "serving rooms on ws://127.0.0.1:";
        // Waits at most 200 times 25 ms, about 5 seconds, then gives up with port still 0.
        for (int i = 0; i < 200 && port == 0; ++i) {
            std::this_thread::sleep_for(25ms);
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            const std::size_t at = s.find(serving);
            // The log may be caught half written. If the text ends right after the colon, the
            // index yields the terminating zero, which is no digit, and std::stoi is not called on
            // an empty string, where it would throw.
            if (at != std::string::npos && std::isdigit(static_cast<unsigned char>(s[at + serving.size()])))
                port = std::stoi(s.substr(at + serving.size()));
        }
    }
    ~Server() {
        // Waiting for the child after SIGTERM reaps it and makes sure it has ended before its
        // folder is removed.
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        // The overload with an error code reports a failed removal without throwing, as a
        // destructor must not.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string log() const {
        std::ifstream in(dir / "server.err");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// One client connection with every step bounded in time.
struct Client {
    // Declared before ws, which is built on it; members are destroyed in reverse order, so the
    // stream goes first.
    asio::io_context io;
    websocket::stream<beast::tcp_stream> ws{io};
    beast::flat_buffer buffer;
    // Keeps the HTTP answer of the handshake, also when the server refuses the upgrade; the 404
    // and 403 cases read their status from it.
    websocket::response_type response;

    // Runs the io_context until done or the time is up; false when it was up.
    bool runUntil(const bool& done, std::chrono::milliseconds limit) {
        // A context that has run out of work counts as stopped and would run no further handlers
        // until restarted.
        io.restart();
        auto end = std::chrono::steady_clock::now() + limit;
        while (!done && std::chrono::steady_clock::now() < end) io.run_one_for(10ms);
        return done;
    }

    beast::error_code connect(int port) {
        bool done = false;
        beast::error_code result;
        beast::get_lowest_layer(ws).async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(port)),
                                                  [&](beast::error_code ec) {
                                                      result = ec;
                                                      done = true;
                                                  });
        if (!runUntil(done, 3s)) return asio::error::timed_out;
        return result;
    }

    beast::error_code upgrade(int port, const std::string& target, const std::string& origin = "") {
        if (auto ec = connect(port)) return ec;
        // The decorator has to be set before the handshake, since it edits the request about to be
        // sent. Without an origin the header is left out.
        if (!origin.empty())
            ws.set_option(websocket::stream_base::decorator(
                [origin](websocket::request_type& r) { r.set(http::field::origin, origin); }));
        ws.binary(true);
        bool done = false;
        beast::error_code result;
        ws.async_handshake(response, "127.0.0.1:" + std::to_string(port), target, [&](beast::error_code ec) {
            result = ec;
            done = true;
        });
        if (!runUntil(done, 3s)) return asio::error::timed_out;
        return result;
    }

    void write(const std::string& bytes, bool binary = true) {
        ws.binary(binary);
        bool done = false;
        // A write error is dropped on purpose: the server may close in the middle of a flood, and
        // the cases judge by what closedWith() reports afterwards.
        ws.async_write(asio::buffer(bytes), [&](beast::error_code, std::size_t) { done = true; });
        runUntil(done, 3s);
    }

    // Reads messages until one satisfies want (true) or the link closes or time is up (false).
    bool readUntil(const std::function<bool(const std::string&)>& want, std::chrono::milliseconds limit,
                   beast::error_code& closed) {
        // One deadline covers all the reads, so a steady stream of screens cannot stretch the
        // limit.
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            bool done = false;
            beast::error_code result;
            ws.async_read(buffer, [&](beast::error_code ec, std::size_t) {
                result = ec;
                done = true;
            });
            if (!runUntil(done, std::chrono::duration_cast<std::chrono::milliseconds>(
                                    end - std::chrono::steady_clock::now()))) {
                // The pending read refers to done and result on this stack frame. Cancelling it
                // and running the context once more lets its handler finish before they disappear.
                beast::get_lowest_layer(ws).cancel();
                runUntil(done, 1s);
                return false;
            }
            // closed is set only when a read fails. After a timeout it stays empty, which is how
            // closedWith() tells a link that ended from one still open.
            if (result) {
                closed = result;
                return false;
            }
            std::string message = beast::buffers_to_string(buffer.data());
            // Without this the next message would be appended to the one just read.
            buffer.consume(buffer.size());
            if (want(message)) return true;
        }
        return false;
    }

    // Reads until the server closes; the close reason, or "" when it did not close in time.
    std::string closedWith(std::chrono::milliseconds limit = 8s) {
        beast::error_code closed;
        // No message ever satisfies this condition, so screens and the like are thrown away until
        // the link ends or time runs out.
        readUntil([](const std::string&) { return false; }, limit, closed);
        // The reason counts even when the link broke while the client answered it.
        if (closed == websocket::error::closed || ws.reason().code != websocket::close_code::none)
            return std::to_string(ws.reason().code) + " " +
                   std::string(ws.reason().reason.data(), ws.reason().reason.size());
        // A link that ended without a close frame gives a text starting with cut, so an empty
        // result means only that the connection was still open.
        return closed ? "cut: " + closed.message() : "";
    }
};

// Player 1, reading the room's screen in a thread of its own.
struct Player {
    // Used by the calling thread during join() and by the reader thread once that has started;
    // from then on the test looks only at the atomics.
    Client client;
    std::atomic<int> screens{0};
    std::atomic<bool> open{true};
    std::string room;
    std::thread reader;

    bool join(int port) {
        // upgrade() returns an error code, so true here means failure.
        if (client.upgrade(port, "/new")) return false;
        client.write(encodeHello());
        beast::error_code closed;
        bool welcomed = client.readUntil(
            [&](const std::string& m) {
                Welcome w;
                std::string error;
                if (!decodeWelcome(m, w, error)) return false;
                // The hostile clients need this code to enter the same room.
                room = w.roomCode;
                return true;
            },
            5s, closed);
        if (!welcomed) return false;
        client.write(encodeKey("1"));  // English: the logo and the title keep the screen changing
        reader = std::thread([this] {
            beast::error_code closed;
            client.readUntil(
                [&](const std::string& m) {
                    if (!m.empty() && uint8_t(m[0]) == MSG_SCREEN) ++screens;
                    // Checked as each message arrives, so after the destructor clears open the
                    // reader stops at the next message, or when the link ends.
                    return !open;
                },
                600s, closed);
            // Also reached when the server drops player 1, which makes stillPlaying() fail.
            open = false;
        });
        return true;
    }
    ~Player() {
        // There is no thread if join() failed early. A running one must be joined, since
        // destroying a joinable std::thread terminates the program.
        if (reader.joinable()) {
            open = false;
            reader.join();
        }
    }
    // The room still plays for player 1: new screens keep coming.
    bool stillPlaying() {
        // Allows up to 100 times 20 ms, about 2 seconds, for the count to rise above its value at
        // the call.
        int before = screens;
        for (int i = 0; i < 100 && screens == before; ++i) std::this_thread::sleep_for(20ms);
        return open && screens > before;
    }
};

std::string httpGet(int port, const std::string& target, int& status) {
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(port)));
    // The target goes out exactly as given, so dots and percent escapes reach the server
    // unresolved.
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    beast::error_code ec;
    http::read(socket, buffer, response, ec);
    // A response that could not be read gives -1, which matches no expected status.
    status = ec ? -1 : int(response.result_int());
    return response.body();
}

TEST(HostileClients, EachIsClosedWhileTheRoomPlaysOn) {
    // Player 1's room uses up the single room allowed, which the case of a room too many relies
    // on. The server is declared before the player, so the player is destroyed while it still
    // runs.
    Server server({"--timeout", "2", "--max-rooms", "1"});
    ASSERT_NE(server.port, 0) << server.log();
    Player player;
    ASSERT_TRUE(player.join(server.port)) << server.log();
    const std::string room = "/" + player.room;

    const struct {
        const char* name;
        std::function<std::string(Client&)> act;   // the close reason, or why it was refused
        const char* expected;                      // part of it
    // clang-format off
    } cases[] = {
        {"an oversized frame", [&](Client& c) {
             c.upgrade(server.port, room);
             c.write(encodeHello());
             c.write(std::string(1, char(MSG_KEY)) + std::string(5000, 'x'));
             // The server answers 1009, but Boost 1.74's teardown closes the socket with the rest
             // of the frame unread, so the reset can overtake the close frame. Either way the
             // link ends, and the server's log says why.
             if (c.closedWith().empty()) return std::string("kept");
             // The log line may come after the link has ended, so it is awaited for up to about 2
             // seconds.
             for (int i = 0; i < 100 && server.log().find("a message too big") == std::string::npos; ++i)
                 std::this_thread::sleep_for(20ms);
             return server.log();
         }, "closed: a message too big"},
        {"a flood of keys", [&](Client& c) {
             c.upgrade(server.port, room);
             c.write(encodeHello());
             for (int i = 0; i < 200; ++i) c.write(encodeKey("q"));
             return c.closedWith();
         }, "more than 60 keys a second"},
        {"a later version", [&](Client& c) {
             c.upgrade(server.port, room);
             // The expected text spells out both versions, 2 and 3, so raising PROTOCOL_VERSION
             // means editing this case and the next.
             c.write(encodeHello(PROTOCOL_VERSION + 1));
             return c.closedWith();
         }, "4001 this server speaks protocol 2, the client 3: update zandrovia"},
        {"a client of version 1, before held keys", [&](Client& c) {
             c.upgrade(server.port, room);
             c.write(encodeHello(1));
             return c.closedWith();
         }, "4001 this server speaks protocol 2, the client 1: update zandrovia"},
        {"an unknown room", [&](Client& c) {
             // The code is well formed but names no room, so the refusal comes as a close reason
             // after the upgrade.
             c.upgrade(server.port, "/0123456789abcdef");
             c.write(encodeHello());
             return c.closedWith();
         }, "no such room"},
        {"a room too many", [&](Client& c) {
             c.upgrade(server.port, "/new");
             c.write(encodeHello());
             return c.closedWith();
         }, "no room for another room"},
        {"a key before the hello", [&](Client& c) {
             c.upgrade(server.port, room);
             c.write(encodeKey("x"));
             return c.closedWith();
         }, "a key before the hello"},
        {"a malformed key", [&](Client& c) {
             c.upgrade(server.port, room);
             c.write(encodeHello());
             // The length is given because the message contains zero bytes; without it the string
             // would end after the first byte.
             c.write(std::string("\x02\x00\x00", 3));
             return c.closedWith();
         }, "key: not one key text"},
        {"an unknown message", [&](Client& c) {
             c.upgrade(server.port, room);
             c.write(encodeHello());
             // Hexadecimal 55 is the 85 of the expected reason.
             c.write("\x55");
             return c.closedWith();
         }, "unknown message type 85"},
        {"a text message", [&](Client& c) {
             c.upgrade(server.port, room);
             c.write("hello", false);
             return c.closedWith();
         }, "text messages"},
        {"no hello", [&](Client& c) {
             c.upgrade(server.port, room);
             return c.closedWith(8s);
         }, "no hello"},
        {"a path outside the rooms", [&](Client& c) {
             // Refused during the handshake, so there is no close reason and the HTTP status is
             // returned instead.
             auto ec = c.upgrade(server.port, "/../secret.txt");
             return ec ? std::to_string(c.response.result_int()) : std::string("accepted");
         }, "404"},
        {"a page of another site", [&](Client& c) {
             auto ec = c.upgrade(server.port, room, "http://evil.example");
             return ec ? std::to_string(c.response.result_int()) : std::string("accepted");
         }, "403"},
        {"a silent connection", [&](Client& c) {
             c.connect(server.port);  // not even an HTTP request
             auto start = std::chrono::steady_clock::now();
             char byte;
             beast::error_code ec;
             // Reads the bare socket below the WebSocket layer, as no handshake took place. An
             // error within 8 seconds counts as cut.
             beast::get_lowest_layer(c.ws).socket().read_some(asio::buffer(&byte, 1), ec);
             return ec && std::chrono::steady_clock::now() - start < 8s ? std::string("cut") : std::string("kept");
         }, "cut"},
        {"a client that stops reading", [&](Client& c) {
             c.upgrade(server.port, room);
             c.write(encodeHello());
             // Beast answers pings only while a read is in progress, and nothing runs the context
             // during this sleep, which is more than twice the 2-second timeout.
             std::this_thread::sleep_for(5s);  // pings go unanswered
             // Whatever the server sent before, the connection then ends.
             return c.closedWith(5s).empty() ? std::string("kept") : std::string("closed");
         }, "closed"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Client client;
        std::string result = c.act(client);
        EXPECT_NE(result.find(c.expected), std::string::npos) << "got '" << result << "'";
        // Checked after each case, so a failure points to the client that disturbed the room.
        EXPECT_TRUE(player.stillPlaying()) << server.log();
    }
    // The web build is served, and nothing else.
    int status = 0;
    EXPECT_EQ(httpGet(server.port, "/", status), "<p>the page</p>");
    EXPECT_EQ(status, 200);
    // The hidden file and the one in sub exist inside web, so their 404 shows a refusal and not a
    // missing file.
    for (const char* target : {"/../secret.txt", "/%2e%2e/secret.txt", "/.hidden.html", "/sub/deep.html", "/secret.txt",
                               "//etc/passwd", "/index.html/"}) {
        httpGet(server.port, target, status);
        EXPECT_EQ(status, 404) << target;
    }
    // In a sanitizer build the reports go to stderr and so into this log, where an error that did
    // not stop the server would still show.
    EXPECT_EQ(server.log().find("Sanitizer"), std::string::npos) << server.log();
}

}  // namespace
}  // namespace zandrovia
