// SPDX-License-Identifier: GPL-2.0-or-later
// Parsing of the server's listening address and of the clients' room addresses.
#include "net/common/url.h"

#include "console/core/messages.h"
#include "console/room/protocol.h"

#include <cctype>

namespace zandrovia {

namespace {

// A piece of the command line, quoted and made printable for a message.
std::string quoted(const std::string& text) {
    std::string out(1, '\'');
    out += echo(text);
    out += '\'';
    return out;
}

bool parsePort(const std::string& text, int& port, bool zeroAllowed) {
    // Five digits at most keep stoi from overflowing, and digits alone keep out the signs and
    // spaces it would accept. "99999" passes here and fails the range test below, with port
    // already overwritten.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(text);
    return port <= 65535 && (zeroAllowed || port > 0);
}

// HOST[:PORT] with HOST a name, an IPv4 address or [IPv6]; port stays as given when absent.
bool splitHostPort(const std::string& text, Endpoint& out, bool zeroAllowed, std::string& error) {
    std::string host, port;
    if (!text.empty() && text[0] == '[') {
        // For "[::1]:8080" close is 4, so the host is the three characters after the bracket and
        // the port starts at close + 2.
        std::size_t close = text.find(']');
        // The comma form, used throughout this file, sets error first and then returns false.
        if (close == std::string::npos) return error = "an IPv6 address without its ']'", false;
        host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') return error = "':' must follow ']'", false;
            port = text.substr(close + 2);
            if (port.empty()) return error = "no port after ':'", false;
        }
    } else {
        std::size_t colon = text.rfind(':');
        // Without a colon, colon is npos and substr takes the whole text as the host.
        host = text.substr(0, colon);
        if (colon != std::string::npos) {
            port = text.substr(colon + 1);
            if (port.empty()) return error = "no port after ':'", false;
        }
    }
    if (host.empty()) return error = "no host", false;
    // The colon has to be allowed because a bracketed IPv6 host arrives here without its brackets.
    for (char c : host)
        if (!(std::isalnum((unsigned char)c) || c == '.' || c == '-' || c == ':' || c == '_'))
            return error = quoted(host) + " is not a host name or address", false;
    if (!port.empty() && !parsePort(port, out.port, zeroAllowed)) return error = quoted(port) + " is not a port", false;
    out.host = host;
    return true;
}

}  // namespace

bool parseServeAddress(const std::string& text, Endpoint& out, std::string& error) {
    out = Endpoint{"127.0.0.1", 0};
    // Text with no colon, or with several and no bracket, can only be a bare port: "8080" passes,
    // while "localhost" and "::1" fail in parsePort.
    if (text.find(':') == std::string::npos ||
        (text.find(']') == std::string::npos && text.find(':') != text.rfind(':'))) {
        // PORT alone (a bare IPv6 address needs its brackets)
        if (!parsePort(text, out.port, true)) return error = "needs [HOST:]PORT, such as 8080 or 0.0.0.0:8080", false;
        return true;
    }
    // Port -1 marks "none given", since 0 is a valid choice here. "[::1]" alone leaves it at -1
    // and is refused below. Parsing into a separate Endpoint keeps a half-read address out of out.
    Endpoint parsed{"", -1};
    if (!splitHostPort(text, parsed, true, error)) return false;
    if (parsed.port < 0) return error = "needs [HOST:]PORT, such as 8080 or 0.0.0.0:8080", false;
    out = parsed;
    return true;
}

// out is reset first and filled along the way, so after a false result it may hold part of the
// address and must not be used.
bool parseJoinUrl(const std::string& text, JoinAddress& out, std::string& error) {
    out = JoinAddress{};
    std::string rest;
    if (text.rfind("ws://", 0) == 0) rest = text.substr(5);
    else if (text.rfind("wss://", 0) == 0) {
        rest = text.substr(6);
        out.tls = true;
    } else return error = "needs ws://HOST:PORT/new or ws://HOST:PORT/CODE", false;
    std::size_t slash = rest.find('/');
    if (slash == std::string::npos) return error = "needs a room: /new or /CODE after the server", false;
    // The scheme's usual port is set beforehand and survives when the address names none. Port 0
    // is refused, as nothing can be joined there.
    Endpoint server{"", out.tls ? 443 : 80};
    if (!splitHostPort(rest.substr(0, slash), server, false, error)) return false;
    out.server = server;
    std::string path = rest.substr(slash + 1);
    if (std::size_t mark = path.find('?'); mark != std::string::npos) {
        std::string query = path.substr(mark + 1);
        path.resize(mark);
        // The <= lets an empty last part through to be refused, so "?" and "?watch&" are errors.
        // At the last part amp is query.size(), and start then moves one past it and ends the
        // loop.
        for (std::size_t start = 0; start <= query.size();) {
            std::size_t amp = std::min(query.find('&', start), query.size());
            std::string part = query.substr(start, amp - start);
            start = amp + 1;
            if (part == "watch") out.watch = true;
            else if (part.rfind("token=", 0) == 0 && validSeatToken(part.substr(6))) out.token = part.substr(6);
            else return error = "the query may be ?watch or ?token=T (the token a seat was given)", false;
        }
    }
    if (path != "new" && !validRoomCode(path))
        return error = quoted(path) + " is not a room: use /new or the code the host passed on", false;
    out.room = path;
    return true;
}

// The server's joinQuery reads this back. parseJoinUrl accepts only watch and token, so publicRoom
// and name have to be set by other code.
std::string JoinAddress::query() const {
    std::string out;
    auto part = [&out](const std::string& text) { out += (out.empty() ? "?" : "&") + text; };
    if (watch) part("watch");
    if (publicRoom) part("public");
    if (!name.empty()) {
        std::string encoded = "name=";
        // Encoding goes byte by byte, and unsigned char keeps c >> 4 within 0..15 for bytes above
        // 127. "A b" becomes "A%20b"; a plus becomes %2B, since the server reads a bare one as a
        // space.
        for (unsigned char c : name) {
            static constexpr char HEX[] = "0123456789ABCDEF";
            bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                         c == '.' || c == '_' || c == '~';
            if (plain) encoded += char(c);
            else encoded += {'%', HEX[c >> 4], HEX[c & 15]};
        }
        part(encoded);
    }
    if (!token.empty()) part("token=" + token);
    return out;
}

std::string JoinAddress::hostHeader() const {
    // Endpoint holds an IPv6 host bare, so the brackets return here; without them the port could
    // not be told from the address.
    std::string host = server.host.find(':') != std::string::npos ? "[" + server.host + "]" : server.host;
    return host + ":" + std::to_string(server.port);
}

// The query is left out, so the seat's token does not appear in this address.
std::string JoinAddress::roomUrl(const std::string& code) const {
    return std::string(tls ? "wss://" : "ws://") + hostHeader() + "/" + code;
}

}  // namespace zandrovia
