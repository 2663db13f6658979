// SPDX-License-Identifier: GPL-2.0-or-later
// protocol.h: the messages of online play, as bytes. No sockets here: the server, the
// room process and the clients encode and decode with these, and the fuzzer and tests
// call them directly. docs/protocol.md describes the same messages for other clients.
//
//   std::string update = encodeScreen(sent, screen, false);   // "" when nothing changed
//   std::string error;
//   if (!applyScreen(update, mirror, error)) closeWith(error);
//   ClientMessage m;
//   if (!decodeClientMessage(bytes, m, error)) closeWith(error);
//
// Every message is one WebSocket binary message (between the server and a room, the
// same bytes behind a 4-byte length). The first byte is the message type.
#pragma once

#include "console/core/core.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zandrovia {

inline constexpr int PROTOCOL_VERSION = 2;

// Message types. Client to server:
inline constexpr uint8_t MSG_HELLO = 0x01;      // version: the first message of every client
inline constexpr uint8_t MSG_KEY = 0x02;        // one key text, pressed and let go at once
inline constexpr uint8_t MSG_KEY_DOWN = 0x03;   // a key text held down: the room repeats it
inline constexpr uint8_t MSG_KEY_UP = 0x04;     // ... and let go
// Server to client (the room's messages pass through unchanged):
inline constexpr uint8_t MSG_WELCOME = 0x81;    // version, seat, room code
inline constexpr uint8_t MSG_SCREEN = 0x82;     // changed cells, width, cursor, palette
inline constexpr uint8_t MSG_NOTES = 0x83;      // notes to sound: when, how long, pitch
inline constexpr uint8_t MSG_END = 0x84;        // the room's game has ended, with its status
inline constexpr uint8_t MSG_ROSTER = 0x85;     // who is in the room, by seat and name (the server's own)
// Server to room:
inline constexpr uint8_t MSG_SEAT_KEY = 0x10;   // seat, key text
inline constexpr uint8_t MSG_SEAT_DOWN = 0x11;  // seat, key text held down
inline constexpr uint8_t MSG_SEAT_UP = 0x12;    // seat, key text let go
// Room to server only, never passed on:
inline constexpr uint8_t MSG_COMPUTERS = 0x90;  // which players the computer plays now
inline constexpr uint8_t MSG_HEARTBEAT = 0x91;  // the room runs: sent whenever it has been quiet a while
inline constexpr uint8_t MSG_RECORDING_STOPPED = 0x92;  // the room's recording failed, and why
inline constexpr uint8_t MSG_LATE_PASSES = 0x94;  // passes that ended more than 2 ms late since the last count

// Limits ----------------------------------------------------------------------
inline constexpr std::size_t CLIENT_MESSAGE_MAX = 64;       // a client sends only hellos and keys
inline constexpr std::size_t SERVER_MESSAGE_MAX = 16384;    // a full screen is about 4 KB
inline constexpr std::size_t NOTES_PER_MESSAGE = 64;
inline constexpr int SEATS = 4;                             // seats 1..4 play, 0 watches
inline constexpr std::size_t ROOM_CODE_LENGTH = 16;         // 80 random bits in base 32
inline constexpr std::size_t SERVER_ID_MAX = 4;             // --server-id: a prefix of the code
inline constexpr std::size_t ROOM_CODE_MAX = ROOM_CODE_LENGTH + SERVER_ID_MAX;
inline constexpr double ROOM_HEARTBEAT_SECONDS = 0.5;       // a room is never quiet longer than this
inline constexpr std::size_t RECORDING_WHY_MAX = 200;       // the text of MSG_RECORDING_STOPPED
inline constexpr std::size_t PLAYER_NAME_MAX = 16;          // code points of a player's name
inline constexpr std::size_t PLAYER_NAME_BYTES = PLAYER_NAME_MAX * 4;  // ... in UTF-8
inline constexpr std::size_t ROSTER_WATCHERS_LISTED = 8;    // watchers named in a roster; the rest counted
inline constexpr std::size_t HELD_KEYS_MAX = 8;             // keys one seat holds at once; more downs are ignored

// Screens ---------------------------------------------------------------------
// The update that brings a copy showing `from` to `to`: width, cursor and palette when
// they changed, and the changed cells in runs. full: every cell and the palette, for a
// client that has nothing yet. "" when a partial update would change nothing.
std::string encodeScreen(const ScreenModel& from, const ScreenModel& to, bool full);
// Applies a MSG_SCREEN message to a copy; false (and the copy untouched) when malformed.
bool applyScreen(std::string_view message, ScreenModel& model, std::string& error);

// Notes -----------------------------------------------------------------------
struct NetNote {
    int32_t startMs;        // from the moment the message was sent; may be negative
    uint16_t lengthMs;      // how long it sounds
    uint32_t centiHertz;    // pitch, 1/100 Hz
};
std::string encodeNotes(const std::vector<NetNote>& notes);     // at most NOTES_PER_MESSAGE
bool decodeNotes(std::string_view message, std::vector<NetNote>& notes, std::string& error);

// Small messages --------------------------------------------------------------
std::string encodeHello(int version = PROTOCOL_VERSION);
std::string encodeKey(std::string_view keyText);
std::string encodeWelcome(int seat, std::string_view roomCode);
std::string encodeEnd(int status);
std::string encodeSeatKey(int seat, std::string_view keyText);
std::string encodeKeyDown(std::string_view keyText);
std::string encodeKeyUp(std::string_view keyText);
std::string encodeSeatHeld(int seat, std::string_view keyText, bool down);  // MSG_SEAT_DOWN or MSG_SEAT_UP
std::string encodeComputers(unsigned players);   // bit p set: the computer plays player p (1..4)
std::string encodeHeartbeat();
std::string encodeRecordingStopped(std::string_view why);  // cut to RECORDING_WHY_MAX bytes
std::string encodeLatePasses(uint32_t passes);

// A key text is one code page 437 character (not 0) or code 0 and a scan code.
bool validKeyText(std::string_view keyText);

struct ClientMessage {
    uint8_t type = 0;       // MSG_HELLO, MSG_KEY, MSG_KEY_DOWN or MSG_KEY_UP
    int version = 0;        // MSG_HELLO
    std::string key;        // the key messages
};
// What the server accepts from a client; false with the reason to close it with.
bool decodeClientMessage(std::string_view message, ClientMessage& out, std::string& error);

struct Welcome {
    int version = 0;
    int seat = 0;
    std::string roomCode;
};
bool decodeWelcome(std::string_view message, Welcome& out, std::string& error);
bool decodeEnd(std::string_view message, int& status, std::string& error);

struct SeatKey {
    int seat = 0;
    std::string key;
};
bool decodeSeatKey(std::string_view message, SeatKey& out, std::string& error);
// MSG_SEAT_DOWN (down true) or MSG_SEAT_UP.
bool decodeSeatHeld(std::string_view message, SeatKey& out, bool& down, std::string& error);
bool decodeComputers(std::string_view message, unsigned& players, std::string& error);
bool decodeHeartbeat(std::string_view message, std::string& error);
// The why is printable ASCII only: it goes into the server's log.
bool decodeRecordingStopped(std::string_view message, std::string& why, std::string& error);
bool decodeLatePasses(std::string_view message, uint32_t& passes, std::string& error);

// Names -----------------------------------------------------------------------
// A player's name is text that others read on their page and in the lobby, so it keeps
// only what shows as itself: printable ASCII and the visible characters of UTF-8. Control
// characters, direction overrides and other invisible formatting, private-use characters
// and bytes that are no UTF-8 are dropped; spaces at either end are trimmed, and the rest
// cut to PLAYER_NAME_MAX code points. "" when nothing is left.
std::string cleanName(std::string_view raw);
bool validName(std::string_view name);          // the rule keeps it whole (and it is not "")

// The people in a room, as MSG_ROSTER carries them: every seat taken, then the first
// ROSTER_WATCHERS_LISTED watchers; moreWatchers counts the others.
struct RosterEntry {
    int seat = 0;           // 1..4, 0 watching
    std::string name;       // "" when none was given
};
struct Roster {
    std::vector<RosterEntry> people;
    int moreWatchers = 0;
};
// Seats in order, then watchers up to the bound, the rest counted; names must be valid or "".
std::string encodeRoster(const std::vector<RosterEntry>& everyone);
bool decodeRoster(std::string_view message, Roster& out, std::string& error);

// Room codes ------------------------------------------------------------------
// ROOM_CODE_LENGTH to ROOM_CODE_MAX characters of ROOM_CODE_ALPHABET (a server's id, then the random part)
bool validRoomCode(std::string_view code);
// A new room's code: the server's id (0 to SERVER_ID_MAX characters), then the 80 bits.
std::string roomCodeOf(std::string_view serverId, const uint8_t (&random)[10]);
inline constexpr char ROOM_CODE_ALPHABET[] = "0123456789abcdefghjkmnpqrstvwxyz";

// Seats -----------------------------------------------------------------------
// A seat's token gets it back after a drop; the server tells the room which seat drives
// the menus while seat 1 is empty, and the room tells the server where it stands.
inline constexpr uint8_t MSG_NOTICE = 0x86;      // server to client: kind, a short text
inline constexpr uint8_t MSG_SEAT_TOKEN = 0x87;  // server to client: the seat's secret token
inline constexpr uint8_t MSG_HOST = 0x13;        // server to room: the seat that drives the menus
inline constexpr uint8_t MSG_ROOM_STATE = 0x93;  // room to server: phase, players chosen
inline constexpr std::size_t SEAT_TOKEN_LENGTH = 32;  // 128 random bits in hex
inline constexpr std::size_t NOTICE_MAX = 200;
enum NoticeKind : uint8_t {
    NOTICE_SAY = 0,     // shown for a few seconds
    NOTICE_STATE = 1,   // the room's state line, shown until the next one
};
enum RoomPhase : uint8_t { PHASE_MENUS = 0, PHASE_MATCH = 1, PHASE_ENDED = 2 };

struct Notice {
    int kind = NOTICE_SAY;
    std::string text;   // printable ASCII
};
struct RoomState {
    int phase = PHASE_MENUS;
    int players = 2;    // the number of players chosen, 1..4
};
std::string encodeNotice(int kind, std::string_view text);  // cut to NOTICE_MAX bytes
std::string encodeSeatToken(std::string_view token);
std::string encodeHost(int seat);
std::string encodeRoomState(const RoomState& state);
bool decodeNotice(std::string_view message, Notice& out, std::string& error);
bool decodeSeatToken(std::string_view message, std::string& token, std::string& error);
bool decodeHost(std::string_view message, int& seat, std::string& error);
bool decodeRoomState(std::string_view message, RoomState& out, std::string& error);
bool validSeatToken(std::string_view token);    // SEAT_TOKEN_LENGTH of 0-9a-f
// Whether two tokens are the same, in a time that does not tell how much of them is.
bool sameToken(std::string_view a, std::string_view b);
// A notice over a row of a screen (the bottom one unless told), white on red, in the
// middle; cut to the width.
void drawNoticeRow(ScreenModel& shown, std::string_view text, int row = SCREEN_ROWS);

// Frames between the server and a room: a 4-byte little-endian length, then the message.
std::string frame(std::string_view message);

}  // namespace zandrovia
