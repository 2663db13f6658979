// SPDX-License-Identifier: GPL-2.0-or-later
// The messages of online play: screens that bring a copy up to the model, and decoders
// that refuse every malformed message without changing anything.
#include "console/room/protocol.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zandrovia {
namespace {

// Gives the screen tests their common baseline: a default-built model whose sixteen palette
// entries come from startPalette. The loop sets nothing else, so width, cursor, cells and version
// keep the values the type itself starts with.
ScreenModel startModel() {
    ScreenModel m;
    for (int i = 0; i < 16; ++i) m.palette[i] = startPalette(i);
    return m;
}

// Compares what a screen message carries: width, cursor, palette and cells. The version is left
// out, so a test that cares about it has to check it separately. The arrays are compared byte for
// byte with memcmp, so a failure there says that something differs but not which cell. EXPECT
// rather than ASSERT lets one call report several differing fields.
void expectSame(const ScreenModel& a, const ScreenModel& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.cursorRow, b.cursorRow);
    EXPECT_EQ(a.cursorColumn, b.cursorColumn);
    EXPECT_EQ(std::memcmp(a.palette, b.palette, sizeof a.palette), 0);
    EXPECT_EQ(std::memcmp(a.cells, b.cells, sizeof a.cells), 0);
}

// Each case changes one aspect of a model, then the change goes through encodeScreen and
// applyScreen and must arrive intact. The values sit at the edges the decoder accepts: cell
// [24][79] is the last one, colour 63 the highest, and cursor row 25 with column 41 is allowed at
// width 40, one past the last column. The gaps case changes every third cell of a row, so the
// changed cells do not touch each other.
TEST(ScreenUpdates, BringACopyToTheModel) {
    struct Case {
        const char* name;
        void (*change)(ScreenModel&);
    };
    // clang-format off
    const Case cases[] = {
        {"one cell", [](ScreenModel& m) { m.cells[0][0] = {'A', 0x1E}; }},
        {"last cell", [](ScreenModel& m) { m.cells[24][79] = {0xDB, 0x8C}; }},
        {"cells with gaps", [](ScreenModel& m) { for (int c = 0; c < 80; c += 3) m.cells[12][c] = {'x', 7}; }},
        {"only the attribute", [](ScreenModel& m) { m.cells[5][5].attr = 0x70; }},
        {"width and cursor", [](ScreenModel& m) { m.width = 40; m.cursorRow = 25; m.cursorColumn = 41; }},
        {"palette", [](ScreenModel& m) { m.palette[0] = 1; m.palette[15] = 63; }},
        {"everything", [](ScreenModel& m) { for (auto& row : m.cells) for (auto& cell : row) cell = {0xB1, 0x4F}; }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy has to start equal to "from", because the update encoded below describes the
        // difference from that state and means nothing on top of another one.
        ScreenModel from = startModel(), to = from, copy = from;
        c.change(to);
        // With false as the last argument the encoder sends only what differs between the two
        // models. With true it sends the whole screen, whatever the first model holds.
        std::string update = encodeScreen(from, to, false);
        // An empty string is the encoder's way of saying that nothing changed, so every case here
        // must give a non-empty update.
        ASSERT_FALSE(update.empty());
        std::string error;
        ASSERT_TRUE(applyScreen(update, copy, error)) << error;
        expectSame(copy, to);
        // A full screen brings a copy that knows nothing to the same place.
        ScreenModel blank;
        // Zeroing the palette makes sure that the colours found afterwards came from the message.
        // Passing the same model twice to encodeScreen would give an empty difference, so a
        // correct result here also shows that the full flag overrides the comparison.
        std::memset(blank.palette, 0, sizeof blank.palette);
        ASSERT_TRUE(applyScreen(encodeScreen(to, to, true), blank, error)) << error;
        expectSame(blank, to);
    }
}

TEST(ScreenUpdates, NothingChangedIsNothingToSend) {
    ScreenModel m = startModel();
    EXPECT_EQ(encodeScreen(m, m, false), "");
    ScreenModel walked = m;
    // The expected size is 10 bytes: 5 for type, flags, width, cursor row and cursor column, 3 for
    // the run's row, column and cell count, and 2 for the character and attribute of its one cell.
    walked.cells[3][3] = {1, 0x09};
    // One changed cell: the header and one run of one cell.
    EXPECT_EQ(encodeScreen(m, walked, false).size(), 5u + 3 + 2);
    // A full screen has to fit into a single server message, since it is sent as one string.
    EXPECT_LE(encodeScreen(m, m, true).size(), SERVER_MESSAGE_MAX);
}

// The bytes are type 0x82, flags, width, cursor row and cursor column, then sixteen palette bytes
// if flag 0x02 is set, then runs of row, column, count and cell pairs. Cursor positions count from
// 1 but runs count from 0, so row 0x19 (25) is fine for a cursor and refused for a run. A run at
// column 0x4f (79) with two cells would end past column 80. Strings holding a zero byte need an
// explicit length, or the literal would end at that byte.
TEST(ScreenUpdates, MalformedScreensChangeNothing) {
    ScreenModel m = startModel();
    std::string good = encodeScreen(m, m, true);
    // clang-format off
    const struct { const char* name; std::string bytes; } cases[] = {
        {"empty", ""},
        {"another type", std::string("\x83") + good.substr(1)},
        {"short header", good.substr(0, 4)},
        {"unknown flag", std::string("\x82\x04\x50\x01\x01", 5)},
        {"width 60", std::string("\x82\x00\x3c\x01\x01", 5)},
        {"cursor row 0", std::string("\x82\x00\x50\x00\x01", 5)},
        {"cursor row 26", std::string("\x82\x00\x50\x1a\x01", 5)},
        {"cursor beyond 40 columns", std::string("\x82\x00\x28\x01\x2a", 5)},
        {"palette cut short", std::string("\x82\x02\x50\x01\x01\x00\x01", 7)},
        {"palette colour 64", std::string("\x82\x02\x50\x01\x01", 5) + std::string(15, '\0') + "\x40"},
        {"run on row 25", std::string("\x82\x00\x50\x01\x01\x19\x00\x01\x41\x07", 10)},
        {"run past column 80", std::string("\x82\x00\x50\x01\x01\x00\x4f\x02\x41\x07\x41\x07", 12)},
        {"run of no cells", std::string("\x82\x00\x50\x01\x01\x00\x00\x00", 8)},
        {"run cut short", std::string("\x82\x00\x50\x01\x01\x00\x00\x02\x41\x07\x41", 11)},
        {"run header cut short", std::string("\x82\x00\x50\x01\x01\x00\x00", 7)},
        {"good run then a bad one", std::string("\x82\x00\x50\x01\x01\x00\x00\x01\x41\x07\x30\x00\x01\x41\x07", 15)},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one failure from spoiling the next. The last case needs
        // this check most: its first run is valid and would write 'A' into the top left cell, so
        // the decoder must check the whole message before it stores anything.
        ScreenModel copy = m;
        std::string error;
        EXPECT_FALSE(applyScreen(c.bytes, copy, error));
        EXPECT_FALSE(error.empty());
        expectSame(copy, m);
        // Checked here because expectSame does not look at the version. A refused message must not
        // make the model look changed.
        EXPECT_EQ(copy.version, m.version);
    }
}

// Encodes each kind of message with the client's encoder and decodes it again. One ClientMessage
// is reused throughout, so each decode must overwrite the fields that its message type uses.
TEST(ClientMessages, DecodeHellosAndKeys) {
    ClientMessage m;
    std::string error;
    ASSERT_TRUE(decodeClientMessage(encodeHello(), m, error));
    EXPECT_EQ(m.type, MSG_HELLO);
    EXPECT_EQ(m.version, PROTOCOL_VERSION);
    // 513 is 0x0201, with two different bytes. A decoder that read just one of them, or took them
    // in the opposite order to the encoder, would get another number, such as 258 for the swapped
    // bytes. Decoding succeeds for a version other than PROTOCOL_VERSION, so comparing versions is
    // left to the caller.
    ASSERT_TRUE(decodeClientMessage(encodeHello(513), m, error));  // a later client: the server tells it
    EXPECT_EQ(m.version, 513);
    // An extended key takes two bytes, a zero and then a scan code, while a plain key takes one.
    // The key therefore has to travel as a string with a length, not as text that ends at the
    // first zero.
    ASSERT_TRUE(decodeClientMessage(encodeKey(extendedKey(SCAN_LEFT)), m, error));
    EXPECT_EQ(m.key, extendedKey(SCAN_LEFT));
    ASSERT_TRUE(decodeClientMessage(encodeKey("w"), m, error));
    EXPECT_EQ(m.key, "w");
}

// A key body is either one non-zero byte or a zero followed by a non-zero scan code, and the cases
// miss each of these forms in turn. "\x02" and "abc" are separate literals because a, b and c are
// hex digits and would otherwise be read as part of the escape. The last case is one byte over
// CLIENT_MESSAGE_MAX, counting its type byte.
TEST(ClientMessages, RefuseWhatNoClientSends) {
    // clang-format off
    const struct { const char* name; std::string bytes; } cases[] = {
        {"empty", ""},
        {"unknown type", "\x7f"},
        {"a screen", std::string("\x82\x00\x50\x01\x01", 5)},
        {"hello without version", "\x01"},
        {"hello with half a version", "\x01\x01"},
        {"key without a key", "\x02"},
        {"key of code 0 alone", std::string("\x02\x00", 2)},
        {"key of three bytes", "\x02" "abc"},
        {"extended key without scan code", std::string("\x02\x00\x00", 3)},
        {"too long", std::string("\x02") + std::string(CLIENT_MESSAGE_MAX, 'a')},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClientMessage m;
        std::string error;
        EXPECT_FALSE(decodeClientMessage(c.bytes, m, error));
        EXPECT_FALSE(error.empty());
    }
}

// The encoders do not check their arguments, so the test uses them to build malformed messages as
// well: encodeSeatKey(0, "a") gives a message that decodeSeatKey must refuse. Validation is the
// decoder's work.
TEST(RoomMessages, NotesSeatKeysWelcomesAndEnds) {
    // The negative start shows that startMs is carried as a signed number, and the second note
    // shows that a length of zero is allowed. A pitch of zero is not, as the last check on notes
    // shows.
    std::vector<NetNote> notes = {{-5, 100, 44000}, {250, 0, 176000}}, back;
    std::string error;
    ASSERT_TRUE(decodeNotes(encodeNotes(notes), back, error)) << error;
    // Must be an ASSERT, because the lines after it index into the vector.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].startMs, -5);
    EXPECT_EQ(back[1].lengthMs, 0);
    EXPECT_EQ(back[1].centiHertz, 176000u);
    EXPECT_FALSE(decodeNotes(encodeNotes({}), back, error));                       // no notes
    EXPECT_FALSE(decodeNotes(encodeNotes(notes).substr(0, 15), back, error));      // cut short
    EXPECT_FALSE(decodeNotes(encodeNotes({{0, 10, 0}}), back, error));             // no pitch

    SeatKey key;
    // A tab is a legitimate key here, although control characters are refused in notices and
    // rosters. Seats run from 1 to 4, so 0 and 5 are refused below.
    ASSERT_TRUE(decodeSeatKey(encodeSeatKey(3, "\t"), key, error));
    EXPECT_EQ(key.seat, 3);
    EXPECT_EQ(key.key, "\t");
    EXPECT_FALSE(decodeSeatKey(encodeSeatKey(0, "a"), key, error));
    EXPECT_FALSE(decodeSeatKey(encodeSeatKey(5, "a"), key, error));
    EXPECT_FALSE(decodeSeatKey(encodeSeatKey(1, "ab"), key, error));

    Welcome welcome;
    ASSERT_TRUE(decodeWelcome(encodeWelcome(2, "0123456789abcdef"), welcome, error)) << error;
    EXPECT_EQ(welcome.seat, 2);
    EXPECT_EQ(welcome.roomCode, "0123456789abcdef");
    // This code still has sixteen characters, so its length cannot be the reason for refusing it;
    // the alphabet check has to catch the last one.
    EXPECT_FALSE(decodeWelcome(encodeWelcome(2, "0123456789abcdeu"), welcome, error));  // u is not in the alphabet
    EXPECT_FALSE(decodeWelcome(encodeWelcome(7, "0123456789abcdef"), welcome, error));

    // Starts at a value that the message does not carry, so that the 3 must come from the decoder.
    // The later "\x84" is a bare type byte with no status after it.
    int status = -1;
    ASSERT_TRUE(decodeEnd(encodeEnd(3), status, error));
    EXPECT_EQ(status, 3);
    EXPECT_FALSE(decodeEnd("\x84", status, error));

    // The value is a set of bits in which bit n stands for player n. 0x1E is binary 11110, players
    // 1 to 4; 1 would be bit 0 and 0x20 bit 5, and both are refused. An empty set is valid, and as
    // the variable still holds 0x1E by then, the decoder has to write the zero.
    unsigned players = 0;
    ASSERT_TRUE(decodeComputers(encodeComputers(0x1E), players, error)) << error;
    EXPECT_EQ(players, 0x1Eu);
    ASSERT_TRUE(decodeComputers(encodeComputers(0), players, error)) << error;
    EXPECT_EQ(players, 0u);
    EXPECT_FALSE(decodeComputers(encodeComputers(1), players, error));    // no player 0
    EXPECT_FALSE(decodeComputers(encodeComputers(0x20), players, error)); // nor a fifth
    EXPECT_FALSE(decodeComputers("\x90", players, error));
    EXPECT_FALSE(decodeComputers(encodeEnd(4), players, error));
}

// Unwanted characters are dropped one by one and the text around them stays: the escape byte goes
// but "[2J" remains, and a broken lead byte before "(" does not take the bracket with it. The
// length 12 in the controls case includes the literal's closing zero, so a zero byte is among
// those dropped. In the last case the space is the sixteenth character, so the cut must come
// before the trimming, which then leaves fifteen.
TEST(Names, KeepOnlyWhatShowsAsItself) {
    // clang-format off
    const struct { const char* name; std::string raw, kept; } cases[] = {
        {"plain", "Ann", "Ann"},
        {"punctuation and digits", "R2-D2 \"the\\bot\"", "R2-D2 \"the\\bot\""},
        {"letters of UTF-8", "Zoë Łukasz", "Zoë Łukasz"},
        {"sixteen code points kept, the rest cut", "ÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅ", "ÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅ"},
        {"spaces at the ends", "  Bo  ", "Bo"},
        {"controls", std::string("a\nb\tc\x1b[2Jd\x7f", 12), "abc[2Jd"},
        {"a C1 control", "a\xc2\x85z", "az"},
        {"direction overrides and zero widths", "ab\xe2\x80\xaeq\xe2\x80\x8bp\xef\xbb\xbf", "abqp"},
        {"invalid UTF-8", "a\xff\xc3(b\xe2\x82", "a(b"},
        {"overlong and surrogate forms", "x\xc0\xafy\xed\xa0\x80z", "xyz"},
        {"tags and private use", "o\xf3\xa0\x80\x81k\xee\x80\x80", "ok"},
        {"nothing left", "\x01\x02 ", ""},
        {"a cut that ends in a space", "abcdefghijklmno pqr", "abcdefghijklmno"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cleanName(c.raw), c.kept);
        // A name is valid when cleaning would leave it exactly as it is and it is not empty. Both
        // functions are thus held to the same table and cannot drift apart.
        EXPECT_EQ(validName(c.raw), !c.raw.empty() && c.raw == c.kept);
    }
}

TEST(Rosters, SeatsThenAFewWatchersNamed) {
    // Two seats and two watchers, deliberately out of order; the loop adds ten more watchers,
    // which makes twelve. Seat 0 marks a watcher and may repeat.
    std::vector<RosterEntry> everyone = {{0, "W1"}, {3, "Cy"}, {1, ""}, {0, ""}};
    for (int i = 0; i < 10; ++i) everyone.push_back({0, std::string("w") + std::to_string(i)});
    Roster roster;
    std::string error;
    ASSERT_TRUE(decodeRoster(encodeRoster(everyone), roster, error)) << error;
    ASSERT_EQ(roster.people.size(), 2u + ROSTER_WATCHERS_LISTED);  // the two seats taken, then watchers
    // Seat 1 was third in the input, so the encoder must have put the seats in order. It also has
    // no name, which shows that a taken seat is listed even when its name is empty. Watchers
    // follow in the order they were given, hence W1 first.
    EXPECT_EQ(roster.people[0].seat, 1);
    EXPECT_EQ(roster.people[0].name, "");
    EXPECT_EQ(roster.people[1].seat, 3);
    EXPECT_EQ(roster.people[1].name, "Cy");
    EXPECT_EQ(roster.people[2].name, "W1");
    EXPECT_EQ(roster.people[2].seat, 0);
    // The watchers left off the list are still counted: twelve in all, less those listed by name.
    EXPECT_EQ(roster.moreWatchers, 12 - int(ROSTER_WATCHERS_LISTED));
    // The roster still holds the people from the decode above, so an empty message must clear the
    // list and not add to it.
    ASSERT_TRUE(decodeRoster(encodeRoster({}), roster, error)) << error;
    EXPECT_TRUE(roster.people.empty());
    // Names are cleaned on the way out too: a roster never carries a control character.
    ASSERT_TRUE(decodeRoster(encodeRoster({{2,
                                            "a\x1b"
                                            "b"}}),
                             roster, error))
        << error;
    // The decoder refuses a control character in a name, as the malformed cases show, so the
    // successful decode already proves that the encoder removed the escape byte.
    EXPECT_EQ(roster.people[0].name, "ab");
}

// The header is type 0x85, the number of entries and two more bytes; each entry is a seat, a name
// length in bytes and the name. The message must end exactly where the last entry does, hence the
// cases one byte short and one byte long. The name that is too long has 0x41 (65) bytes, one more
// than sixteen code points of four bytes each can fill.
TEST(Rosters, MalformedRostersAreRefused) {
    const std::string good = encodeRoster({{1, "Ann"}, {0, "Bo"}});
    Roster kept;
    // A mark to recognise later: no case encodes 7 here, so finding it after a refusal shows that
    // the decoder left the roster alone.
    kept.moreWatchers = 7;
    // clang-format off
    const struct { const char* name; std::string bytes; } cases[] = {
        {"another type", std::string("\x84") + good.substr(1)},
        {"no header", good.substr(0, 3)},
        {"cut in a name", good.substr(0, good.size() - 1)},
        {"bytes after", good + "x"},
        {"seat 5", std::string("\x85\x01\x00\x00\x05\x00", 6)},
        {"a seat twice", std::string("\x85\x02\x00\x00\x01\x00\x01\x00", 8)},
        {"too many listed", std::string("\x85\x0d\x00\x00", 4) + std::string(26, '\0')},
        {"nine watchers", std::string("\x85\x09\x00\x00", 4) + std::string(18, '\0')},
        {"a control in a name", std::string("\x85\x01\x00\x00\x01\x02" "a\n", 8)},
        {"a name too long", std::string("\x85\x01\x00\x00\x01\x41", 6) + std::string(65, 'a')},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Roster roster = kept;
        std::string error;
        EXPECT_FALSE(decodeRoster(c.bytes, roster, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(roster.moreWatchers, 7);  // untouched
    }
}

// Each row of the table brings its own decoder as a lambda without captures, which converts to a
// plain function pointer, so messages of different types can share one loop. The notice that is
// too long is put together by hand because encodeNotice would cut it to NOTICE_MAX and make it
// valid.
TEST(SeatMessages, RoundTripAndRefuseWhatTheyCannotMean) {
    std::string error;
    Notice notice;
    ASSERT_TRUE(decodeNotice(encodeNotice(NOTICE_STATE, "Menus: 1 person."), notice, error)) << error;
    EXPECT_EQ(notice.kind, NOTICE_STATE);
    EXPECT_EQ(notice.text, "Menus: 1 person.");
    ASSERT_TRUE(decodeNotice(encodeNotice(NOTICE_SAY, std::string(NOTICE_MAX + 9, 'x')), notice, error)) << error;
    EXPECT_EQ(notice.text.size(), NOTICE_MAX);  // cut, not refused, on the way out

    // A seat token is 32 lowercase hex digits. The table below breaks each part of that: one
    // character fewer, and the same digits in capitals.
    const std::string token = "0123456789abcdef0123456789abcdef";
    std::string got;
    ASSERT_TRUE(decodeSeatToken(encodeSeatToken(token), got, error)) << error;
    EXPECT_EQ(got, token);

    int seat = 0;
    ASSERT_TRUE(decodeHost(encodeHost(3), seat, error)) << error;
    EXPECT_EQ(seat, 3);

    RoomState state;
    // The phase and the number of players are checked separately: phase 3 is refused with a valid
    // count of 2, and counts of 0 and 5 are refused with a valid phase.
    ASSERT_TRUE(decodeRoomState(encodeRoomState({PHASE_MATCH, 4}), state, error)) << error;
    EXPECT_EQ(state.phase, PHASE_MATCH);
    EXPECT_EQ(state.players, 4);

    // clang-format off
    const struct { const char* what; std::string message; bool (*decode)(const std::string&); } bad[] = {
        {"a notice of no kind", encodeNotice(2, "x"), [](const std::string& m) { Notice n; std::string e; return decodeNotice(m, n, e); }},
        {"a notice with a line break", encodeNotice(NOTICE_SAY, "a\nb"), [](const std::string& m) { Notice n; std::string e; return decodeNotice(m, n, e); }},
        {"a notice too long", std::string{char(MSG_NOTICE), 0} + std::string(NOTICE_MAX + 1, 'x'), [](const std::string& m) { Notice n; std::string e; return decodeNotice(m, n, e); }},
        {"a notice without its kind", std::string(1, char(MSG_NOTICE)), [](const std::string& m) { Notice n; std::string e; return decodeNotice(m, n, e); }},
        {"a token too short", encodeSeatToken(token.substr(1)), [](const std::string& m) { std::string t, e; return decodeSeatToken(m, t, e); }},
        {"a token in capitals", encodeSeatToken("0123456789ABCDEF0123456789ABCDEF"), [](const std::string& m) { std::string t, e; return decodeSeatToken(m, t, e); }},
        {"a host of seat 0", encodeHost(0), [](const std::string& m) { int s; std::string e; return decodeHost(m, s, e); }},
        {"a host of seat 5", encodeHost(5), [](const std::string& m) { int s; std::string e; return decodeHost(m, s, e); }},
        {"a host as a seat key", encodeSeatKey(1, "a"), [](const std::string& m) { int s; std::string e; return decodeHost(m, s, e); }},
        {"a state of no phase", encodeRoomState({3, 2}), [](const std::string& m) { RoomState r; std::string e; return decodeRoomState(m, r, e); }},
        {"a state of no players", encodeRoomState({PHASE_MENUS, 0}), [](const std::string& m) { RoomState r; std::string e; return decodeRoomState(m, r, e); }},
        {"a state of five players", encodeRoomState({PHASE_MENUS, 5}), [](const std::string& m) { RoomState r; std::string e; return decodeRoomState(m, r, e); }},
        {"a state cut short", encodeRoomState({PHASE_MENUS, 2}).substr(0, 2), [](const std::string& m) { RoomState r; std::string e; return decodeRoomState(m, r, e); }},
    };
    // clang-format on
    for (const auto& c : bad) EXPECT_FALSE(c.decode(c.message)) << c.what;
}

TEST(SeatMessages, TokensCompareWhole) {
    // The tokens compared with this one differ in the first character, in the last, or in length
    // alone. A comparison that stopped early or accepted a matching beginning would pass one of
    // them.
    const std::string a = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(sameToken(a, a));
    for (const std::string& b : {std::string("1") + a.substr(1), a.substr(0, 31) + "0", a.substr(0, 31), std::string()})
        EXPECT_FALSE(sameToken(a, b)) << b;
    EXPECT_FALSE(sameToken(a, ""));
    EXPECT_FALSE(validSeatToken(""));
    EXPECT_TRUE(validSeatToken(a));
}

// The same key goes both ways: from the client as separate down and up messages, and from the room
// as one message that carries the seat and a flag for down.
TEST(HeldKeys, DownsAndUpsBothWays) {
    // One printable key, one extended key of two bytes and one control character, so the key's
    // length and content both vary.
    const std::string keys[] = {"w", extendedKey(SCAN_RIGHT), "\r"};
    for (const std::string& k : keys) {
        for (bool down : {true, false}) {
            SCOPED_TRACE(k + (down ? " down" : " up"));
            ClientMessage m;
            std::string error;
            ASSERT_TRUE(decodeClientMessage(down ? encodeKeyDown(k) : encodeKeyUp(k), m, error)) << error;
            EXPECT_EQ(m.type, down ? MSG_KEY_DOWN : MSG_KEY_UP);
            EXPECT_EQ(m.key, k);

            SeatKey seatKey;
            // Starts as the opposite of the expected value. If the decoder forgot to set the flag,
            // the check would fail for downs and ups alike.
            bool wasDown = !down;
            ASSERT_TRUE(decodeSeatHeld(encodeSeatHeld(4, k, down), seatKey, wasDown, error)) << error;
            EXPECT_EQ(seatKey.seat, 4);
            EXPECT_EQ(seatKey.key, k);
            EXPECT_EQ(wasDown, down);
        }
    }
}

// Held keys follow the same rules as single key presses: one non-zero byte or an extended pair,
// and seats 1 to 4. A plain seat key must not pass for a held one, because it does not say whether
// the key went down or up.
TEST(HeldKeys, RefuseMalformed) {
    // clang-format off
    const struct { const char* name; std::string bytes; } client[] = {
        {"down without a key", "\x03"},
        {"up without a key", "\x04"},
        {"down of two characters", "\x03" "ab"},
        {"up of code 0 alone", std::string("\x04\x00", 2)},
    };
    // clang-format on
    for (const auto& c : client) {
        SCOPED_TRACE(c.name);
        ClientMessage m;
        std::string error;
        EXPECT_FALSE(decodeClientMessage(c.bytes, m, error));
        EXPECT_FALSE(error.empty());
    }
    // clang-format off
    const struct { const char* name; std::string bytes; } room[] = {
        {"seat 0", encodeSeatHeld(0, "a", true)},
        {"seat 5", encodeSeatHeld(5, "a", false)},
        {"two characters", encodeSeatHeld(1, "ab", true)},
        {"no key", std::string("\x11\x01", 2)},
        {"a seat key, not held", encodeSeatKey(1, "a")},
    };
    // clang-format on
    for (const auto& c : room) {
        SCOPED_TRACE(c.name);
        SeatKey key;
        bool down = false;
        std::string error;
        EXPECT_FALSE(decodeSeatHeld(c.bytes, key, down, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(RoomCodes, AlphabetAndLength) {
    EXPECT_TRUE(validRoomCode("0123456789abcdef"));
    EXPECT_FALSE(validRoomCode("0123456789abcde"));
    EXPECT_FALSE(validRoomCode("0123456789ABCDEF"));
    // Exactly sixteen characters long, so the dots and slashes must be what gets it refused.
    EXPECT_FALSE(validRoomCode("../../etc/passwd"));
    // Fifteen good characters and a zero byte. The explicit length makes the string sixteen long,
    // so the zero has to be checked like any other character and not taken as the end.
    EXPECT_FALSE(validRoomCode(std::string("0123456789abcde\0", 16)));
}

// A server's id goes in front of the 80 random bits: 16 characters without one, up to 20 with.
TEST(RoomCodes, ServerIdInFront) {
    // Ten bytes are 80 bits, which make sixteen characters of 5 bits each. All zeros gives the
    // lowest character, '0', and all ones gives 31, which is 'z'.
    const uint8_t zeros[10] = {}, ones[10] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    // These bytes hold the numbers 0 to 15 in groups of 5 bits, highest bit first: 0x00 0x44 0x32
    // begins 00000 00001 00010 00011, which gives "0123". Reading the bits in another order would
    // not give the digits in sequence.
    const uint8_t mixed[10] = {0x00, 0x44, 0x32, 0x14, 0xc7, 0x42, 0x54, 0xb6, 0x35, 0xcf};
    EXPECT_EQ(roomCodeOf("", zeros), "0000000000000000");
    EXPECT_EQ(roomCodeOf("", ones), "zzzzzzzzzzzzzzzz");
    EXPECT_EQ(roomCodeOf("", mixed), "0123456789abcdef");
    EXPECT_EQ(roomCodeOf("a", mixed), "a0123456789abcdef");
    EXPECT_EQ(roomCodeOf("zz9q", ones), "zz9qzzzzzzzzzzzzzzzz");
    const struct {
        std::size_t length;
        bool valid;
    } LENGTHS[] = {{15, false}, {16, true}, {17, true}, {20, true}, {21, false}};
    for (const auto& l : LENGTHS) {
        // Repeating one character of the alphabet leaves the length as the only thing that can
        // decide. A welcome must accept and refuse the same lengths as validRoomCode.
        std::string code(l.length, 'k');
        EXPECT_EQ(validRoomCode(code), l.valid) << l.length;
        Welcome welcome;
        std::string error;
        EXPECT_EQ(decodeWelcome(encodeWelcome(1, code), welcome, error), l.valid) << l.length;
        if (l.valid) { EXPECT_EQ(welcome.roomCode, code); }
    }
}

TEST(RoomMessages, LatePasses) {
    std::string error;
    // 70000 does not fit in 16 bits and 0xffffffff uses all 32, so a narrower field or a signed
    // mix-up would show. Starting "back" at 7 means that a count of 0 has to be written too.
    for (uint32_t count : {0u, 1u, 70000u, 0xffffffffu}) {
        uint32_t back = 7;
        ASSERT_TRUE(decodeLatePasses(encodeLatePasses(count), back, error)) << error;
        EXPECT_EQ(back, count);
    }
    uint32_t back = 0;
    // Four bytes cannot hold the type and a whole 32-bit count. The next two lines refuse a byte
    // too many and a message of another type.
    EXPECT_FALSE(decodeLatePasses(encodeLatePasses(3).substr(0, 4), back, error));
    EXPECT_FALSE(decodeLatePasses(encodeLatePasses(3) + "x", back, error));
    EXPECT_FALSE(decodeLatePasses(encodeHeartbeat(), back, error));
}

}  // namespace
}  // namespace zandrovia
