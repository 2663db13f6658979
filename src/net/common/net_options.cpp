// SPDX-License-Identifier: GPL-2.0-or-later
// The online part of the command line. The browser build takes only --join and --watch
// (the page passes them when its address names a room).
#include "net/common/net.h"

#include "console/room/protocol.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace zandrovia {

// Collects the online options into one global, netOptions, which the server and client code read.
// setNetOption takes one option at a time, checks its value alone and stores it, so the options
// may come in any order. Rules that join several options wait for checkNetOptions, which has to
// run once the last option is stored. Both report through their result: an empty string means
// success, anything else is the message for the user. Addresses given to --serve, --join and
// --metrics are stored as text here and parsed later.
NetOptions netOptions;

namespace {

// Takes text only when strtod consumes it whole and the result lies in low..high, both ends
// included. out is written even when the answer is false, so callers pass a scratch variable and
// copy it into netOptions after success.
bool number(const char* text, double low, double high, double& out) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would make a good number fail.
    errno = 0;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && errno == 0 && std::isfinite(out) && out >= low && out <= high;
}

}  // namespace

// Only watch, insecure, lobby and public leave value unread; every other known option needs it
// non-null. A repeated option replaces its earlier value, except trust-proxy and allow-host, which
// add to a list.
std::string setNetOption(const char* name, const char* value) {
    std::string option = name;
    double n = 0;
    if (option == "watch") netOptions.watch = true;
    else if (option == "insecure") netOptions.insecure = true;
    else if (option == "serve") netOptions.serve = value;
    else if (option == "join") netOptions.join = value;
    else if (option == "cert") netOptions.cert = value;
    else if (option == "key") netOptions.key = value;
    else if (option == "web") netOptions.web = value;
    else if (option == "game") netOptions.game = value;
    else if (option == "public-url") {
        std::string url = value;
        std::size_t scheme = url.find("://");
        std::string name = scheme == std::string::npos ? "" : url.substr(scheme + 3);
        if ((url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) || name.empty() || name[0] == '/' ||
            name.find_first_of("?#@ \t") != std::string::npos ||
            (name.find('/') != std::string::npos && name.find('/') + 1 != name.size()))
            return "--public-url needs http://HOST[:PORT]/ or https://HOST[:PORT]/ (no path)";
        // runServer appends "/#new" and "/new" to this address, so a slash kept here would be
        // doubled.
        if (url.back() == '/') url.pop_back();
        netOptions.publicUrl = url;
    } else if (option == "trust-proxy") {
        if (*value == '\0') return "--trust-proxy needs ADDR[,ADDR...]";
        // Giving the option twice, with A and then B, leaves "A,B". The addresses themselves are
        // checked by learnTrusted when the server starts.
        netOptions.trustProxy += (netOptions.trustProxy.empty() ? "" : ",") + std::string(value);
    } else if (option == "metrics") netOptions.metrics = value;
    else if (option == "log") {
        if (std::string(value) != "json" && std::string(value) != "text") return "--log needs json or text";
        netOptions.logJson = std::string(value) == "json";
    } else if (option == "drain") {
        // With 0 the server stops at the first look of its drain watch, since no time at all
        // already reaches the limit.
        if (!number(value, 0, 86400, n)) return "--drain needs seconds, 0..86400";
        netOptions.drain = n;
    } else if (option == "server-id") {
        std::string id = value;
        if (id.empty() || id.size() > 4 ||
            id.find_first_not_of("0123456789abcdefghjkmnpqrstvwxyz") != std::string::npos)
            return "--server-id needs 1 to 4 characters of 0-9 and a-z without i, l, o, u";
        netOptions.serverId = id;
    } else if (option == "source-url") {
        std::string url = value;
        if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0)
            return "--source-url needs an http:// or https:// address";
        // pointToSource writes this text unescaped between the double quotes of an href, so a
        // quote here would end the attribute early. An apostrophe does no harm there and stays
        // allowed.
        if (url.find_first_of("\"<>") != std::string::npos ||
            url.find_first_not_of(
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/?#[]@!$&'()*+,;=%") !=
                std::string::npos)
            return "--source-url needs an address of plain URL characters";
        netOptions.sourceUrl = url;
    } else if (option == "lobby") netOptions.lobby = true;
    else if (option == "public") netOptions.publicRoom = true;
    else if (option == "name") {
        if (!validName(value))
            return "--name needs 1 to " + std::to_string(PLAYER_NAME_MAX) +
                   " letters, digits, spaces or punctuation "
                   "(no control or direction characters, no spaces at either end)";
        netOptions.name = value;
    } else if (option == "allow-host") {
        if (*value == '\0') return "--allow-host needs NAME[,NAME...]";
        netOptions.allowHosts += (netOptions.allowHosts.empty() ? "" : ",") + std::string(value);
    } else if (option == "threads") {
        if (!number(value, 1, 256, n) || n != std::floor(n)) return "--threads needs a number 1..256";
        netOptions.threads = int(n);
    } else if (option == "room") {
        // The floor test refuses fractions: 3.5 is in range, but int(n) would quietly make it
        // descriptor 3.
        if (!number(value, 0, 1 << 20, n) || n != std::floor(n)) return "--room needs a descriptor";
        netOptions.roomFd = int(n);
    } else if (option == "max-rooms" || option == "max-clients") {
        if (!number(value, 1, 100000, n) || n != std::floor(n)) return "--" + option + " needs a number 1..100000";
        (option == "max-rooms" ? netOptions.maxRooms : netOptions.maxClients) = int(n);
    } else if (option == "max-per-address" || option == "rooms-per-minute" || option == "rooms-per-address" ||
               option == "refused-per-minute") {
        // The chain below picks the field to assign, and its last arm takes whatever name is left.
        // An option added to the condition above needs its own arm, or its number would land in
        // refusedPerMinute.
        if (!number(value, 1, 100000, n) || n != std::floor(n)) return "--" + option + " needs a number 1..100000";
        (option == "max-per-address"     ? netOptions.maxPerAddress
         : option == "rooms-per-minute"  ? netOptions.roomsPerMinute
         : option == "rooms-per-address" ? netOptions.roomsPerAddress
                                         : netOptions.refusedPerMinute) = int(n);
    } else if (option == "hold-seat") {
        // Zero is a real setting: Room::leave holds a dropped seat only when this is above 0.
        if (!number(value, 0, 86400, n)) return "--hold-seat needs seconds, 0..86400";
        netOptions.holdSeat = n;
    } else if (option == "timeout" || option == "linger") {
        // The server turns these into whole milliseconds, so the lowest value gives 100 ms; a zero
        // would make its waits expire at once.
        if (!number(value, 0.1, 86400, n)) return "--" + option + " needs seconds, 0.1..86400";
        (option == "timeout" ? netOptions.timeout : netOptions.linger) = n;
    } else {
        return "unknown option '--" + option + "'";
    }
    return "";
}

std::string checkNetOptions() {
    const NetOptions& o = netOptions;
    // Each test adds 0 or 1, giving the number of modes asked for. Descriptor 0 counts as given,
    // because unset is -1.
    int modes = !o.serve.empty() + !o.join.empty() + (o.roomFd >= 0);
    if (modes > 1) return "--serve, --join and --room exclude each other";
    if (o.cert.empty() != o.key.empty()) return "--cert and --key go together";
    // The line above has made sure that both are set or neither is, so looking at cert covers key
    // too.
    if (!o.cert.empty() && o.serve.empty()) return "--cert and --key need --serve";
    if (o.serve.empty() && (!o.web.empty())) return "--web needs --serve";
    if (o.serve.empty() && (!o.publicUrl.empty() || !o.trustProxy.empty() || !o.metrics.empty() || !o.serverId.empty()))
        return "--public-url, --trust-proxy, --metrics and --server-id need --serve";
    if (o.join.empty() && (o.watch || o.insecure)) return "--watch and --insecure need --join";
    if (o.serve.empty() && o.lobby) return "--lobby needs --serve";
    if (o.join.empty() && (o.publicRoom || !o.name.empty())) return "--name and --public need --join";
    // The length is tested first because size() - 4 is unsigned and would wrap on a shorter text,
    // making substr throw. The address must end in /new exactly, so one ending in /new?watch is
    // refused.
    if (o.publicRoom && (o.join.size() < 4 || o.join.substr(o.join.size() - 4) != "/new"))
        return "--public makes the new room public: it needs --join ws://HOST:PORT/new";
    if (!o.serve.empty() && (options.headless || options.window)) return "--serve runs no game of its own";
    if (o.roomFd >= 0 && (options.headless || options.window)) return "--room is the server's own";
    // Room mode stays out of these tests: startRoom itself passes --record and --computer to the
    // rooms it starts.
    if (!o.serve.empty() || !o.join.empty()) {
        const char* mode = o.serve.empty() ? "--join" : "--serve";
        if (!options.replay.empty())
            return std::string("--replay plays a recording on this machine; it cannot be given with ") + mode;
        if (!o.join.empty() && !options.record.empty())
            return "--record cannot be given with --join: the game runs in the room, so the server records it "
                   "(zandrovia --serve PORT --record DIR)";
        if (!o.serve.empty() && options.computer[1] != 0)
            return "--computer cannot name player 1 with --serve: player 1 is a person who drives the room's menus";
    }
    return "";
}

}  // namespace zandrovia
