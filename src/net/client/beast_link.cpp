// SPDX-License-Identifier: GPL-2.0-or-later
// The native clients' link: one WebSocket (ws:// or wss://) through Boost.Beast on an
// io_context that the game's thread runs between its own polls of the backend.
//
// A server that says nothing for half of SILENCE_LIMIT is pinged; one that still says
// nothing, or sends its close and then holds the connection open, is over for the
// player at once, as a dropped connection is.
#include "net/common/beast.h"
#include "net/client/link.h"
#include "net/common/net.h"
#include "console/room/protocol.h"
#include "console/core/messages.h"

#include <chrono>

namespace zandrovia {

namespace {

constexpr auto CONNECT_TIMEOUT = std::chrono::seconds(10);
constexpr auto SILENCE_LIMIT = std::chrono::seconds(10);   // nothing from the server, a ping's answer included
constexpr auto CLOSING_LIMIT = std::chrono::seconds(5);    // the upgrade's answer, and our close's
constexpr std::size_t OUTBOX_MAX = 256;                     // messages the server has not taken: it takes no keys

// Never destroyed: the link lives in the session until the program's very end, and
// whatever std::exit destroys first must not be what it runs on.
asio::io_context& io = *new asio::io_context;
ssl::context* tlsClient = nullptr;

template <class Next> struct LinkOf : Link, std::enable_shared_from_this<LinkOf<Next>> {
    static constexpr bool TLS = !std::is_same_v<Next, beast::tcp_stream>;
    tcp::resolver resolver;
    websocket::stream<Next> ws;
    beast::flat_buffer buffer;
    std::deque<std::string> outbox;
    bool closing = false;
    bool reading = false;
    std::size_t readThisPoll = 0;
    JoinAddress address;
    websocket::response_type response;

    template <class... Args> LinkOf(const JoinAddress& a, Args&... args) : resolver(io), ws(io, args...), address(a) {}

    void fail(const std::string& what) {
        if (done) return;
        done = true;
        why = what;
    }

    void start() {
        auto self = this->shared_from_this();
        resolver.async_resolve(
            address.server.host, std::to_string(address.server.port),
            [this, self](beast::error_code ec, tcp::resolver::results_type results) {
                if (ec) return fail("cannot find the server " + address.server.host + ": " + ec.message());
                beast::get_lowest_layer(ws).expires_after(CONNECT_TIMEOUT);
                beast::get_lowest_layer(ws).async_connect(results, [this, self](beast::error_code ec, tcp::endpoint) {
                    if (ec) return fail("cannot reach the server " + address.hostHeader() + ": " + ec.message());
                    if constexpr (TLS) {
                        if (!SSL_set_tlsext_host_name(ws.next_layer().native_handle(), address.server.host.c_str()))
                            return fail("cannot name the server for TLS");
                        if (!netOptions.insecure)
                            ws.next_layer().set_verify_callback(ssl::host_name_verification(address.server.host));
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
        beast::get_lowest_layer(ws).expires_never();
        websocket::stream_base::timeout limits{};
        limits.handshake_timeout = CLOSING_LIMIT;
        limits.idle_timeout = SILENCE_LIMIT;
        limits.keep_alive_pings = true;
        ws.set_option(limits);
        // The server's close ends the room for this client when it comes, not when the
        // server lets the connection go.
        ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::close && !closing) fail(closeReason());
        });
        ws.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& request) { request.set(http::field::user_agent, "zandrovia"); }));
        ws.read_message_max(SERVER_MESSAGE_MAX);
        ws.binary(true);
        auto self = this->shared_from_this();
        std::string target = "/" + address.room + address.query();
        ws.async_handshake(response, address.hostHeader(), target, [this, self](beast::error_code ec) {
            if (ec) {
                std::string said = response.body();
                while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
                // The server's words reach the terminal only as printable text.
                return fail("the server " + address.hostHeader() +
                            " refused: " + (said.empty() ? ec.message() : echo(said, 120)));
            }
            open = true;
            send(encodeHello());
            read();
        });
    }

    // The server's words reach the terminal only as printable text.
    std::string closeReason() {
        closeCode = ws.reason().code;
        std::string reason = echo(std::string_view(ws.reason().reason.data(), ws.reason().reason.size()), 123);
        return reason.empty() ? "the server closed the connection" : reason;
    }

    // Reads on while the inbox has room and this poll's budget lasts; the next poll
    // reads on from there, and meanwhile the server waits on TCP.
    void read() {
        if (reading || !open || done || full() || readThisPoll >= READ_BUDGET) return;
        reading = true;
        auto self = this->shared_from_this();
        ws.async_read(buffer, [this, self](beast::error_code ec, std::size_t size) {
            reading = false;
            if (ec) {
                if (ec == websocket::error::closed) return fail(closeReason());
                if (ec == beast::error::timeout)
                    return fail("the server stopped answering (nothing for " + std::to_string(SILENCE_LIMIT.count()) +
                                " seconds)");
                return fail("the connection was lost: " + ec.message());
            }
            readThisPoll += size;
            keep(beast::buffers_to_string(buffer.data()));
            buffer.consume(buffer.size());
            read();
        });
    }

    void send(std::string message) override {
        if (!open || closing || done) return;
        if (outbox.size() >= OUTBOX_MAX) return fail("the server stopped taking keys");
        outbox.push_back(std::move(message));
        if (outbox.size() == 1) write();
    }

    void write() {
        auto self = this->shared_from_this();
        ws.async_write(asio::buffer(outbox.front()), [this, self](beast::error_code ec, std::size_t) {
            if (ec) return fail("the connection was lost: " + ec.message());
            outbox.pop_front();
            if (!outbox.empty()) write();
            else if (closing) closeNow();
        });
    }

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
        ws.async_close(websocket::close_code::normal, [this, self](beast::error_code) { fail("left"); });
    }

    void poll() override {
        readThisPoll = 0;
        read();
        io.poll();
    }

    void wait(double seconds) override {
        readThisPoll = 0;
        read();
        io.run_one_for(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
        io.poll();
    }
};

}  // namespace

std::shared_ptr<Link> openLink(const JoinAddress& address) {
    if (address.tls) {
        if (!tlsClient) tlsClient = new ssl::context(ssl::context::tls_client);
        tlsClient->set_default_verify_paths();
        tlsClient->set_verify_mode(netOptions.insecure ? ssl::verify_none : ssl::verify_peer);
        auto made = std::make_shared<LinkOf<beast::ssl_stream<beast::tcp_stream>>>(address, *tlsClient);
        made->start();
        return made;
    }
    auto made = std::make_shared<LinkOf<beast::tcp_stream>>(address);
    made->start();
    return made;
}

}  // namespace zandrovia
