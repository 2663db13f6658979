// SPDX-License-Identifier: GPL-2.0-or-later
// link.h: a client's connection to its room, whatever carries it: Boost.Beast in the
// native clients (beast_link.cpp), the browser's own WebSocket in the page
// (browser_link.cpp). The client session (session.h) speaks the protocol over it.
//
//   std::shared_ptr<Link> link = openLink(address);   // connecting; HELLO goes out once open
//   link->send(encodeKey(key));
//   link->wait(0.02);                                 // up to 20 ms for something to happen
//   for (std::string m; link->take(m);) ... ;         // the server's messages, in order
//   if (link->done) report(link->why);
//
// Nothing runs behind the caller's back: messages arrive only in poll and wait, on the
// caller's thread. What waits in the inbox is bounded: past INBOX_BYTES_MAX a link
// stops reading until the caller has taken some (the page's link, which cannot, gives
// up), and one poll or wait reads READ_BUDGET bytes at most, so that a server's flood
// never keeps the game's thread from its own work.
#pragma once

#include "net/common/url.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <utility>

namespace zandrovia {

inline constexpr std::size_t INBOX_BYTES_MAX = 1 << 20;   // bytes of messages waiting to be taken, at most
inline constexpr std::size_t READ_BUDGET = 256 << 10;     // bytes one poll or wait reads at most
inline constexpr std::size_t MESSAGE_OVERHEAD = 64;       // what a message costs beyond its bytes, for the bound

struct Link {
    virtual ~Link() = default;
    // Queues a message; nothing is sent before the link is open or once it is closing.
    virtual void send(std::string message) = 0;
    // Leaves politely: what is queued goes out, then the close; done follows.
    virtual void close() = 0;
    // Takes what has arrived into inbox, never waiting.
    virtual void poll() = 0;
    // Waits up to seconds for the link to make progress, then takes what arrived.
    virtual void wait(double seconds) = 0;

    // The oldest message of the server not yet taken; false when there is none.
    bool take(std::string& message) {
        if (inbox.empty()) return false;
        message = std::move(inbox.front());
        inbox.pop_front();
        inboxBytes -= message.size() + MESSAGE_OVERHEAD;
        return true;
    }
    bool pending() const { return !inbox.empty(); }
    bool full() const { return inboxBytes >= INBOX_BYTES_MAX; }

    bool open = false;              // the WebSocket is up and HELLO went out
    bool done = false;              // it is over; why says how, for a person to read
    std::string why;
    int closeCode = 0;              // the server's close code; 0 when it sent none

    // The server stopped and ended the room with it: no seat is left to come back to (a
    // lost connection may leave one).
    bool serverStopped() const { return closeCode == 4002; }

protected:
    void keep(std::string message) {
        inboxBytes += message.size() + MESSAGE_OVERHEAD;
        inbox.push_back(std::move(message));
    }

private:
    std::deque<std::string> inbox;  // messages of the server, in order
    std::size_t inboxBytes = 0;
};

// Starts connecting to the room of address; HELLO is the first message once it opens.
std::shared_ptr<Link> openLink(const JoinAddress& address);

}  // namespace zandrovia
