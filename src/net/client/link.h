// link.h: a client's connection to its room, whatever carries it: Boost.Beast in the
// native clients (beast_link.cpp), the browser's own WebSocket in the page
// (browser_link.cpp). The client session (session.h) speaks the protocol over it.
//
//   std::shared_ptr<Link> link = openLink(address);   // connecting; HELLO goes out once open
//   link->send(encodeKey(key));
//   link->wait(0.02);                                 // up to 20 ms for something to happen
//   while (!link->inbox.empty()) ... ;                // the server's messages, in order
//   if (link->done) report(link->why);
//
// Nothing runs behind the caller's back: messages arrive only in poll and wait, on the
// caller's thread.
#pragma once

#include "net/common/url.h"

#include <deque>
#include <memory>
#include <string>

namespace zandrovia {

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

    std::deque<std::string> inbox;  // messages of the server, in order
    bool open = false;              // the WebSocket is up and HELLO went out
    bool done = false;              // it is over; why says how, for a person to read
    std::string why;
};

// Starts connecting to the room of address; HELLO is the first message once it opens.
std::shared_ptr<Link> openLink(const JoinAddress& address);

}  // namespace zandrovia
