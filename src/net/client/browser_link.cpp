// SPDX-License-Identifier: GPL-2.0-or-later
// The page's link: the browser's own WebSocket (browser_link.js), to the server that
// served the page. Built only by the browser build (emscripten). The browser does the
// connecting, TLS for wss:// and the handshake; this side speaks the messages.
//
// The page has one thread: wait gives it to the browser through the web backend's own
// sleep (ASYNCIFY), which a key ends early and which the page knows for a wait, not an
// end; what the socket's events kept is taken at poll.
#ifdef __EMSCRIPTEN__

#include "net/client/link.h"
#include "console/room/protocol.h"
#include "console/core/messages.h"

#include <algorithm>
#include <chrono>

extern "C" {
void zandrovia_web_sleep(double ms, int wakeOnKey);  // web_console.js
int zandrovia_web_news();                             // a message came: it ended the sleep
// Opens the WebSocket to url (ws:// or wss://). The browser reads on whatever the page
// takes: once the messages not taken pass maxBytes, the socket is closed and dropped.
void zandrovia_link_open(const char* url, int maxBytes, int overhead);
// Whether it was closed so.
int zandrovia_link_overflowed();
// 0 connecting, 1 open, 2 the server's close came (its close event has not), 3 closed.
int zandrovia_link_state();
// Whether the socket was ever open.
int zandrovia_link_ever_open();
// How it closed: the close code and reason the browser reported (1006 and no reason
// when the connection failed or was refused; the browser tells no more).
int zandrovia_link_close_code();
void zandrovia_link_close_reason(char* into, int size);
// The oldest message not taken: its size (-1 when none), then take copies it out and
// drops it, or drop only drops it.
int zandrovia_link_next_size();
void zandrovia_link_take(uint8_t* into);
void zandrovia_link_drop();
// A binary message to the server, when the socket is open.
void zandrovia_link_send(const uint8_t* bytes, int size);
// Closes the socket with 1000, normal.
void zandrovia_link_close();
}

namespace zandrovia {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int CLOSING = 2, CLOSED = 3;  // the WebSocket's readyState: the server's close came; over
// A server's close frame is followed by its close event (its code and reason) as soon as
// the server lets the connection go; one that holds it is left this long after.
constexpr auto CLOSE_EVENT_WAIT = std::chrono::milliseconds(300);
constexpr int CLOSE_NORMAL = 1000, CLOSE_ABNORMAL = 1006;

struct BrowserLink : Link {
    JoinAddress address;
    bool closing = false;
    Clock::time_point serverClosingAt{};  // when the server's close frame was first seen

    explicit BrowserLink(const JoinAddress& a) : address(a) {
        std::string url = address.roomUrl(address.room) + address.query();
        zandrovia_link_open(url.c_str(), int(INBOX_BYTES_MAX), int(MESSAGE_OVERHEAD));
    }

    void fail(const std::string& what) {
        if (done) return;
        done = true;
        why = what;
    }

    void send(std::string message) override {
        if (!open || closing || done) return;
        zandrovia_link_send(reinterpret_cast<const uint8_t*>(message.data()), int(message.size()));
    }

    void close() override {
        if (closing || done) return;
        closing = true;
        zandrovia_link_close();
        if (!open) fail("left");
    }

    void poll() override {
        if (done) return;
        const int state = zandrovia_link_state();
        if (!open && !closing && zandrovia_link_ever_open()) {
            open = true;
            send(encodeHello());
        }
        std::size_t taken = 0;
        for (int size; taken < READ_BUDGET && !full() && (size = zandrovia_link_next_size()) >= 0;) {
            if (std::size_t(size) > SERVER_MESSAGE_MAX) {
                zandrovia_link_drop();
                closing = true;
                zandrovia_link_close();
                return fail("the server sent a message longer than " + std::to_string(SERVER_MESSAGE_MAX) + " bytes");
            }
            std::string message(std::size_t(size), '\0');
            zandrovia_link_take(reinterpret_cast<uint8_t*>(message.data()));
            taken += message.size();
            keep(std::move(message));
        }
        if (zandrovia_link_overflowed() && zandrovia_link_next_size() < 0)
            return fail("the server sent more than " + std::to_string(INBOX_BYTES_MAX >> 20) +
                        " MB faster than this page could show it");
        if (state == CLOSING && serverClosingAt == Clock::time_point{}) serverClosingAt = Clock::now();
        if (zandrovia_link_next_size() >= 0) return;
        if (state == CLOSED) {
            closed();
        } else if (state == CLOSING && Clock::now() - serverClosingAt > CLOSE_EVENT_WAIT) {
            fail("the server closed the connection");
        }
    }

    void closed() {
        if (closing) return fail("left");
        char reason[128] = {};
        zandrovia_link_close_reason(reason, sizeof reason);
        const std::string said = echo(reason, 123);  // the server's words, printable
        const int code = zandrovia_link_close_code();
        if (open) closeCode = code;
        if (!said.empty()) return fail(said);
        if (!open) {
            fail("cannot reach the server " + address.hostHeader() + ", or it refused this page");
        } else if (code == CLOSE_NORMAL) {
            fail("the server closed the connection");
        } else {
            fail("the connection was lost" +
                 (code == CLOSE_ABNORMAL ? std::string() : " (" + std::to_string(code) + ")"));
        }
    }

    void wait(double seconds) override {
        zandrovia_web_sleep(std::max(seconds, 0.0) * 1000, 1);
        zandrovia_web_news();  // taken by the poll below
        poll();
    }
};

}  // namespace

std::shared_ptr<Link> openLink(const JoinAddress& address) { return std::make_shared<BrowserLink>(address); }

}  // namespace zandrovia

#endif
