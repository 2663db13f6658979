// SPDX-License-Identifier: GPL-2.0-or-later
// The addresses of the server and of the rooms.
#include "net/common/url.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

// Pins down how serve and join addresses are read, and how a join address is turned back into
// text. The first test runs tables of good and bad strings through parseServeAddress. The second
// parses join URLs and rebuilds the room URL, host header and query from the result, reusing one
// JoinAddress throughout. The last fills a JoinAddress by hand and checks only its query.
TEST(ServeAddress, HostDefaultsToLoopback) {
    // clang-format off
    const struct { const char* text; const char* host; int port; } good[] = {
        {"8080", "127.0.0.1", 8080}, {"0", "127.0.0.1", 0}, {"0.0.0.0:9000", "0.0.0.0", 9000},
        {"localhost:1", "localhost", 1}, {"[::1]:8080", "::1", 8080}, {"[::]:80", "::", 80},
    };
    // clang-format on
    for (const auto& g : good) {
        Endpoint e;
        std::string error;
        ASSERT_TRUE(parseServeAddress(g.text, e, error)) << g.text << ": " << error;
        EXPECT_EQ(e.host, g.host) << g.text;
        EXPECT_EQ(e.port, g.port) << g.text;
    }
    for (const char* bad : {"", "http", "70000", "host:", ":80", "::1", "[::1", "[::1]8080", "a b:80", "-1"}) {
        Endpoint e;
        // Fresh for each string, so a non-empty text can only come from this call and not from an
        // earlier refusal.
        std::string error;
        EXPECT_FALSE(parseServeAddress(bad, e, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(JoinUrl, RoomsAndServers) {
    JoinAddress a;
    std::string error;
    ASSERT_TRUE(parseJoinUrl("ws://example.org:8080/new", a, error)) << error;
    EXPECT_FALSE(a.tls);
    EXPECT_EQ(a.server.host, "example.org");
    EXPECT_EQ(a.server.port, 8080);
    EXPECT_EQ(a.room, "new");
    EXPECT_EQ(a.roomUrl("0123456789abcdef"), "ws://example.org:8080/0123456789abcdef");

    // Without a port, wss falls back to 443. The host is stored without brackets, and hostHeader()
    // puts them back and names the port.
    ASSERT_TRUE(parseJoinUrl("wss://[::1]/0123456789abcdef?watch", a, error)) << error;
    EXPECT_TRUE(a.tls);
    EXPECT_TRUE(a.watch);
    EXPECT_EQ(a.server.port, 443);
    EXPECT_EQ(a.hostHeader(), "[::1]:443");

    const std::string token(32, 'a');
    ASSERT_TRUE(parseJoinUrl("ws://h:1/0123456789abcdef?token=" + token + "&watch", a, error)) << error;
    EXPECT_EQ(a.token, token);
    EXPECT_TRUE(a.watch);
    EXPECT_EQ(a.query(), "?watch&token=" + token);
    // The address still holds watch from the parse before, so the query comes out as the token
    // alone only if parsing clears the old flags.
    ASSERT_TRUE(parseJoinUrl("ws://h:1/0123456789abcdef?token=" + token, a, error)) << error;
    EXPECT_EQ(a.query(), "?token=" + token);
    ASSERT_TRUE(parseJoinUrl("ws://h:1/new", a, error)) << error;
    EXPECT_EQ(a.query(), "");
    for (const std::string& bad :
         {"ws://h:1/new?token=" + token.substr(1), "ws://h:1/new?token=" + std::string(32, 'A'),
          std::string("ws://h:1/new?watch&"), "ws://h:1/new?token=" + token + "&seat=2"})
        EXPECT_FALSE(parseJoinUrl(bad, a, error)) << bad;
    ASSERT_TRUE(parseJoinUrl("ws://h:1/zz9q0123456789abcdef", a, error)) << error;  // a server's id in front
    EXPECT_EQ(a.room, "zz9q0123456789abcdef");

    // Port 0 is refused here although parseServeAddress accepts it, and zz9qz is one character
    // longer than the prefix zz9q accepted above.
    for (const char* bad : {"http://h:1/new", "ws://h:1", "ws://h:1/", "ws://h:1/NEW", "ws://h:1/new?seat=2",
                            "ws://:1/new", "ws://h:0/new", "ws://h:1/../../etc/passwd", "ws://h:1/0123456789abcdef/x",
                            "ws://h:1/zz9qz0123456789abcdef"}) {
        EXPECT_FALSE(parseJoinUrl(bad, a, error)) << bad;
    }
}

TEST(JoinUrl, TheQueryOfAJoin) {
    // clang-format off
    const struct { bool watch, publicRoom; const char* name; const char* query; } cases[] = {
        {false, false, "", ""},
        {true, false, "", "?watch"},
        {false, true, "Ann", "?public&name=Ann"},
        {true, false, "Zoë & Bo=1?#", "?watch&name=Zo%C3%AB%20%26%20Bo%3D1%3F%23"},
        {false, false, "a+b/c%", "?name=a%2Bb%2Fc%25"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Names are escaped byte by byte: ë is two bytes in UTF-8 and becomes %C3%AB, and a space
        // becomes %20, while a real plus sign becomes %2B.
        JoinAddress a;
        a.watch = c.watch;
        a.publicRoom = c.publicRoom;
        a.name = c.name;
        EXPECT_EQ(a.query(), c.query) << c.name;
    }
}

}  // namespace
}  // namespace zandrovia
