// SPDX-License-Identifier: GPL-2.0-or-later
// The client session against what a server sends, over a link that holds the server's
// messages: the notes it keeps, screens applied in order a budget at a time, the rate
// bound, and what is still waiting when the link ends.
#include "net/client/session.h"

#include "console/core/core.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace zandrovia {
namespace {

struct HeldLink : Link {
    void give(std::string message) { keep(std::move(message)); }
    void send(std::string) override {}
    void close() override { closed = true; }
    void poll() override {}
    void wait(double) override {}
    bool closed = false;
};

std::vector<Note> sounded;
constexpr double NOW = 100;

bool opened() { return true; }
void nothing(double) {}
double now() { return NOW; }
void keep(const Note& note) { sounded.push_back(note); }
int status(int s) { return s; }
const Backend recorder = {"recorder", opened, nullptr, nothing, now, keep, now, status};

struct SessionTest : ::testing::Test {
    std::shared_ptr<HeldLink> link = std::make_shared<HeldLink>();
    const Backend* before = backend;

    void SetUp() override {
        session = Session{};
        session.link = link;
        session.welcomed = true;
        backend = &recorder;
        options.mute = false;
        sounded.clear();
        resetScreenModel();
    }
    void TearDown() override {
        backend = before;
        session = Session{};
    }
};

// One cell changed: row 1, column 1 shows code.
std::string oneCell(uint8_t code) {
    ScreenModel to = screen;
    to.cells[0][0].code = code;
    return encodeScreen(screen, to, false);
}

TEST_F(SessionTest, NotesOnlyNearNow) {
    // clang-format off
    const struct { int32_t startMs; bool kept; } cases[] = {
        {0, true}, {-8000, true}, {8000, true}, {-8001, false}, {8001, false},
        {24 * 86400 * 1000, false}, {INT32_MIN, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        sounded.clear();
        link->give(encodeNotes({{c.startMs, 500, 44000}}));
        ASSERT_TRUE(takeMessages(true)) << session.lostWhy;
        ASSERT_EQ(sounded.size(), c.kept ? 1u : 0u) << c.startMs;
        if (c.kept) { EXPECT_DOUBLE_EQ(sounded[0].start, NOW + c.startMs / 1000.0) << c.startMs; }
    }
}

// The roster is kept and handed on (the page shows it); a malformed one leaves the room.
int rostersShown = 0;
void countRoster() { ++rostersShown; }

TEST_F(SessionTest, RostersAreKeptAndMalformedOnesRefused) {
    rostersShown = 0;
    link->give(encodeRoster({{1, "Ann"}, {0, ""}}));
    ASSERT_TRUE(takeMessages(false)) << session.lostWhy;  // no handler: taken quietly
    ASSERT_EQ(session.roster.people.size(), 2u);
    EXPECT_EQ(session.roster.people[0].name, "Ann");
    session.rosterChanged = countRoster;
    link->give(encodeRoster({{2, "Bo"}}));
    ASSERT_TRUE(takeMessages(false)) << session.lostWhy;
    EXPECT_EQ(rostersShown, 1);
    EXPECT_EQ(session.roster.people[0].seat, 2);
    link->give(std::string("\x85\x01\x00\x00\x09\x00", 6));
    EXPECT_FALSE(takeMessages(false));
    EXPECT_NE(session.lostWhy.find("roster"), std::string::npos) << session.lostWhy;
    EXPECT_EQ(rostersShown, 1);
}

// A full screen each with a counter in its last cell.
std::string fullScreen(int i) {
    ScreenModel to = screen;
    to.cells[0][0].code = uint8_t('A' + i % 26);
    to.cells[24][79].code = uint8_t(i);
    return encodeScreen(screen, to, true);
}

// Screens in a row: each take applies a budget of them, in order, and leaves the rest
// waiting; the last one is what shows.
TEST_F(SessionTest, ScreensApplyInOrderABudgetAtATime) {
    const int count = 100;  // 100 x 4 KB: more than one budget
    for (int i = 0; i < count; ++i) link->give(fullScreen(i));
    int takes = 0;
    while (link->pending()) {
        ASSERT_TRUE(takeMessages(false)) << session.lostWhy;
        ++takes;
    }
    EXPECT_GT(takes, 1);
    EXPECT_EQ(screen.cells[24][79].code, count - 1);
    EXPECT_EQ(screen.cells[0][0].code, 'A' + (count - 1) % 26);
}

TEST_F(SessionTest, AFloodPastTheRateIsCut) {
    bool cut = false;
    for (int i = 0; i < 4000 && !cut; i += 100) {  // 16 MB at most, as fast as they apply
        for (int j = 0; j < 100; ++j) link->give(fullScreen(i + j));
        while (!cut && link->pending()) cut = !takeMessages(false);
    }
    ASSERT_TRUE(cut);
    EXPECT_TRUE(link->closed);
    EXPECT_NE(session.lostWhy.find("a second"), std::string::npos) << session.lostWhy;
}

// The room's last screen and its end come before the link's own end.
TEST_F(SessionTest, WhatArrivedBeforeTheEndIsTaken) {
    link->give(oneCell('Z'));
    link->give(encodeEnd(7));
    link->done = true;
    link->why = "the server closed the connection";
    EXPECT_FALSE(takeMessages(false));
    EXPECT_TRUE(session.roomEnded);
    EXPECT_EQ(session.roomStatus, 7);
    EXPECT_EQ(screen.cells[0][0].code, 'Z');
}

// A notice covers the bottom row a while; the room's changes under it are kept and
// come back with the room's own row when it goes.
TEST_F(SessionTest, ANoticeCoversTheBottomRowAndGivesItBack) {
    session.overlay = true;
    ScreenModel room = screen;
    room.cells[SCREEN_ROWS - 1][0].code = 'a';
    link->give(encodeScreen(screen, room, false));
    link->give(encodeNotice(NOTICE_SAY, "You drive the menus."));
    ScreenModel later = room;
    later.cells[SCREEN_ROWS - 1][0].code = 'b';  // the room changes the row under the notice
    later.cells[0][0].code = 'c';
    link->give(encodeScreen(room, later, false));
    link->give(encodeNotice(NOTICE_STATE, "Menus: 1 person."));
    ASSERT_TRUE(takeMessages(false));
    EXPECT_NE(screenRowText(SCREEN_ROWS).find("You drive the menus."), std::string::npos);
    EXPECT_EQ(screen.cells[0][0].code, 'c');
    EXPECT_EQ(session.roomState, "Menus: 1 person.");

    session.noticeUntil = std::chrono::steady_clock::now();  // its time is up
    ASSERT_TRUE(takeMessages(false));
    EXPECT_EQ(std::memcmp(screen.cells, later.cells, sizeof later.cells), 0);
}

TEST_F(SessionTest, TheSeatsTokenIsInTheWayBack) {
    session.welcome = {PROTOCOL_VERSION, 2, "0123456789abcdef"};
    session.address.server = {"example.org", 8080};
    const std::string token(32, 'f');
    link->give(encodeSeatToken(token));
    ASSERT_TRUE(takeMessages(false));
    EXPECT_EQ(rejoinCommand(), "zandrovia --join ws://example.org:8080/0123456789abcdef?token=" + token);
    EXPECT_EQ(newRoomCommand(), "zandrovia --join ws://example.org:8080/new");
    session.welcome.seat = 0;
    EXPECT_EQ(rejoinCommand(), "zandrovia --join ws://example.org:8080/0123456789abcdef?watch");
    // A room made public under a name: the way back is the code, not /new?public, and the
    // name goes as an option the shell reads as it is.
    session.address.publicRoom = true;
    session.address.name = "Bo's";
    EXPECT_EQ(rejoinCommand(), "zandrovia --join ws://example.org:8080/0123456789abcdef?watch --name 'Bo'\\''s'");
    session.address.publicRoom = false;
    session.address.name.clear();

    link->give(encodeSeatToken("not a token"));
    EXPECT_FALSE(takeMessages(false));
    EXPECT_TRUE(link->closed);
}

}  // namespace
}  // namespace zandrovia
