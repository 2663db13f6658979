// SPDX-License-Identifier: GPL-2.0-or-later
// url.h: the addresses of online play, parsed without touching the network.
//
//   Endpoint e; parseServeAddress("0.0.0.0:8080", e, error);     // host 0.0.0.0, port 8080
//   JoinAddress j; parseJoinUrl("ws://example.org:8080/new", j, error);
#pragma once

#include <string>

namespace zandrovia {

struct Endpoint {
    std::string host;               // a name or an address, without brackets
    int port = 0;
};

// --serve [HOST:]PORT: 127.0.0.1 unless a host is given; port 0 lets the system choose.
bool parseServeAddress(const std::string& text, Endpoint& out, std::string& error);

struct JoinAddress {
    bool tls = false;               // wss://
    Endpoint server;
    std::string room;               // "new" or a room code
    bool watch = false;             // ?watch
    bool publicRoom = false;        // --public: a new room the server's lobby lists (?public)
    std::string name;               // --name: how the others see this player (?name=), "" none
    std::string token;              // ?token=T: the seat's own token, to have the seat back
    std::string query() const;      // "?watch&public&name=...&token=T" as the upgrade asks, "" for none
    std::string hostHeader() const; // HOST:PORT as the Host header and the printed address give it
    std::string roomUrl(const std::string& code) const;  // ws://HOST:PORT/CODE
};

// --join ws://HOST[:PORT]/new or /CODE, or wss://; [::1] for an IPv6 address.
bool parseJoinUrl(const std::string& text, JoinAddress& out, std::string& error);

}  // namespace zandrovia
