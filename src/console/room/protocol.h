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
// Server to room:
inline constexpr uint8_t MSG_SEAT_KEY = 0x10;   // seat, key text
inline constexpr uint8_t MSG_SEAT_DOWN = 0x11;  // seat, key text held down
inline constexpr uint8_t MSG_SEAT_UP = 0x12;    // seat, key text let go
// Room to server only, never passed on:
inline constexpr uint8_t MSG_COMPUTERS = 0x90;  // which players the computer plays now
inline constexpr uint8_t MSG_HEARTBEAT = 0x91;  // the room runs: sent whenever it has been quiet a while
inline constexpr uint8_t MSG_RECORDING_STOPPED = 0x92;  // the room's recording failed, and why

// Limits ----------------------------------------------------------------------
inline constexpr std::size_t CLIENT_MESSAGE_MAX = 64;       // a client sends only hellos and keys
inline constexpr std::size_t SERVER_MESSAGE_MAX = 16384;    // a full screen is about 4 KB
inline constexpr std::size_t NOTES_PER_MESSAGE = 64;
inline constexpr int SEATS = 4;                             // seats 1..4 play, 0 watches
inline constexpr std::size_t ROOM_CODE_LENGTH = 16;         // 80 random bits in base 32
inline constexpr double ROOM_HEARTBEAT_SECONDS = 0.5;       // a room is never quiet longer than this
inline constexpr std::size_t RECORDING_WHY_MAX = 200;       // the text of MSG_RECORDING_STOPPED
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

// Room codes ------------------------------------------------------------------
bool validRoomCode(std::string_view code);      // ROOM_CODE_LENGTH characters of ROOM_CODE_ALPHABET
inline constexpr char ROOM_CODE_ALPHABET[] = "0123456789abcdefghjkmnpqrstvwxyz";

// Frames between the server and a room: a 4-byte little-endian length, then the message.
std::string frame(std::string_view message);

}  // namespace zandrovia
