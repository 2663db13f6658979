// SPDX-License-Identifier: GPL-2.0-or-later
// net.h: online play, above the console kit: the options of the server and the clients.
// The room a server starts is a backend of the console (console/room/room.h).
//
//   zandrovia-server --serve [HOST:]PORT      a server of rooms (runServer, net/server)
//   zandrovia --serve [HOST:]PORT             the same server
//   zandrovia --join ws://HOST:PORT/new|CODE  a client (runClient, net/client): terminal, --window, --headless
//   zandrovia --room FD                       a room, started by the server on its socket FD
#pragma once

#include "console/core/core.h"

#include <string>

namespace zandrovia {

struct NetOptions {
    std::string serve;              // --serve [HOST:]PORT
    std::string join;               // --join URL
    bool watch = false;             // --watch: join as a watcher whatever seats are free
    std::string cert, key;          // --cert FILE --key FILE: TLS for the server
    std::string web;                // --web DIR: the browser build to serve (default build/web if there)
    int roomFd = -1;                // --room FD
    int maxRooms = 32;              // --max-rooms N
    int maxClients = 256;           // --max-clients N: connections of the whole server
    // What one client address may have of the server, so that one host cannot lock out the rest.
    int maxPerAddress = 16;         // --max-per-address N: connections at once
    int roomsPerMinute = 6;         // --rooms-per-minute N: rooms made
    int roomsPerAddress = 4;        // --rooms-per-address N: rooms alive that it made
    int refusedPerMinute = 20;      // --refused-per-minute N: joins refused before the door shuts for a while
    std::string sourceUrl;          // --source-url URL: the page's link to its source
    std::string allowHosts;         // --allow-host NAME[,NAME...]: more names the server answers to
    double timeout = 20;            // --timeout SECONDS: a silent connection is closed
    double linger = 120;            // --linger SECONDS: an empty room lives on this long
    double holdSeat = 60;           // --hold-seat SECONDS: a dropped seat waits this long for its token
    bool insecure = false;          // --insecure: a wss:// client accepts any certificate
    std::string game;               // --game PATH: the zandrovia the rooms run; "": this program
    // Hosting: a public machine, behind a proxy, one of several.
    std::string publicUrl;          // --public-url URL: the address players use, printed and accepted as Origin
    std::string trustProxy;         // --trust-proxy ADDR[,ADDR...]: peers whose forwarded headers are believed
    std::string metrics;            // --metrics [HOST:]PORT: Prometheus text on GET /metrics
    bool logJson = false;           // --log json: a JSON object a line
    double drain = 30;              // --drain SECONDS: SIGTERM lets running rooms play this long
    std::string serverId;           // --server-id ID: every room code begins with it
    bool lobby = false;             // --lobby: GET /rooms lists the rooms made public
    std::string name;               // --name NAME: how a client's player is shown to the others
    bool publicRoom = false;        // --public: the room --join makes is listed in the lobby
};

extern NetOptions netOptions;

// Command line: sets the online option NAME (without --) to value (nullptr for one
// without a value); "" when it fits, or what is wrong with it.
std::string setNetOption(const char* name, const char* value);
// After the whole command line: "" when the online options fit together, or why not.
std::string checkNetOptions();

[[noreturn]] void runServer();    // net/server
[[noreturn]] void runClient();    // net/client

}  // namespace zandrovia
