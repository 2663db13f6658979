// SPDX-License-Identifier: GPL-2.0-or-later
// The bytes of online play: encoders and strict decoders. A decoder accepts exactly
// the layout in docs/protocol.md and names the first thing that is wrong.
#include "console/room/protocol.h"

#include <cstring>

namespace zandrovia {

namespace {

constexpr uint8_t SCREEN_FULL = 1, SCREEN_PALETTE = 2;
constexpr std::size_t SCREEN_HEADER = 5;
constexpr std::size_t NOTE_BYTES = 10;
constexpr int RUN_GAP = 2;  // unchanged cells a run swallows rather than start a new one (3 bytes)

void put16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
uint32_t get16(std::string_view in, std::size_t at) {
    return uint32_t(uint8_t(in[at])) | uint32_t(uint8_t(in[at + 1])) << 8;
}
uint32_t get32(std::string_view in, std::size_t at) { return get16(in, at) | get16(in, at + 2) << 16; }

bool fail(std::string& error, const std::string& why) {
    error = why;
    return false;
}

bool sameCell(const ScreenCell& a, const ScreenCell& b) { return a.code == b.code && a.attr == b.attr; }

}  // namespace

// Screens ---------------------------------------------------------------------

std::string encodeScreen(const ScreenModel& from, const ScreenModel& to, bool full) {
    bool palette = full || std::memcmp(from.palette, to.palette, sizeof to.palette) != 0;
    std::string out;
    out += char(MSG_SCREEN);
    out += char((full ? SCREEN_FULL : 0) | (palette ? SCREEN_PALETTE : 0));
    out += char(to.width);
    out += char(to.cursorRow);
    out += char(to.cursorColumn);
    if (palette) out.append(reinterpret_cast<const char*>(to.palette), sizeof to.palette);
    bool cells = false;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        int column = 0;
        while (column < SCREEN_MAX_COLUMNS) {
            if (!full && sameCell(from.cells[row][column], to.cells[row][column])) {
                ++column;
                continue;
            }
            int end = column + 1;  // one past the run's last cell
            if (full) {
                end = SCREEN_MAX_COLUMNS;
            } else {
                for (int next = end; next < SCREEN_MAX_COLUMNS && next <= end + RUN_GAP; ++next)
                    if (!sameCell(from.cells[row][next], to.cells[row][next])) end = next + 1;
            }
            out += char(row);
            out += char(column);
            out += char(end - column);
            for (int c = column; c < end; ++c) {
                out += char(to.cells[row][c].code);
                out += char(to.cells[row][c].attr);
            }
            cells = true;
            column = end;
        }
    }
    if (!full && !cells && !palette && from.width == to.width && from.cursorRow == to.cursorRow &&
        from.cursorColumn == to.cursorColumn)
        return std::string();
    return out;
}

bool applyScreen(std::string_view in, ScreenModel& model, std::string& error) {
    if (in.size() < SCREEN_HEADER || uint8_t(in[0]) != MSG_SCREEN) return fail(error, "not a screen message");
    uint8_t flags = uint8_t(in[1]);
    if (flags & ~(SCREEN_FULL | SCREEN_PALETTE)) return fail(error, "screen: unknown flags");
    int width = uint8_t(in[2]), row = uint8_t(in[3]), column = uint8_t(in[4]);
    if (width != 40 && width != 80) return fail(error, "screen: width must be 40 or 80");
    if (row < 1 || row > SCREEN_ROWS || column < 1 || column > width + 1)
        return fail(error, "screen: cursor outside the screen");
    std::size_t at = SCREEN_HEADER;
    uint8_t palette[16];
    if (flags & SCREEN_PALETTE) {
        if (in.size() < at + 16) return fail(error, "screen: palette cut short");
        for (int i = 0; i < 16; ++i) {
            palette[i] = uint8_t(in[at + i]);
            if (palette[i] > 63) return fail(error, "screen: a palette colour above 63");
        }
        at += 16;
    }
    // Check every run before changing anything.
    for (std::size_t check = at; check < in.size();) {
        if (in.size() - check < 3) return fail(error, "screen: a run cut short");
        int r = uint8_t(in[check]), c = uint8_t(in[check + 1]), n = uint8_t(in[check + 2]);
        if (r >= SCREEN_ROWS || c >= SCREEN_MAX_COLUMNS || n == 0 || c + n > SCREEN_MAX_COLUMNS)
            return fail(error, "screen: a run outside the screen");
        if (in.size() - check - 3 < std::size_t(n) * 2) return fail(error, "screen: a run cut short");
        check += 3 + std::size_t(n) * 2;
    }
    model.width = width;
    model.cursorRow = row;
    model.cursorColumn = column;
    if (flags & SCREEN_PALETTE) std::memcpy(model.palette, palette, sizeof palette);
    while (at < in.size()) {
        int r = uint8_t(in[at]), c = uint8_t(in[at + 1]), n = uint8_t(in[at + 2]);
        at += 3;
        for (int i = 0; i < n; ++i, at += 2) model.cells[r][c + i] = ScreenCell{uint8_t(in[at]), uint8_t(in[at + 1])};
    }
    ++model.version;
    return true;
}

// Notes -----------------------------------------------------------------------

std::string encodeNotes(const std::vector<NetNote>& notes) {
    std::string out;
    out += char(MSG_NOTES);
    out += char(notes.size());
    for (const NetNote& note : notes) {
        put32(out, uint32_t(note.startMs));
        put16(out, note.lengthMs);
        put32(out, note.centiHertz);
    }
    return out;
}

bool decodeNotes(std::string_view in, std::vector<NetNote>& notes, std::string& error) {
    if (in.size() < 2 || uint8_t(in[0]) != MSG_NOTES) return fail(error, "not a notes message");
    std::size_t count = uint8_t(in[1]);
    if (count == 0 || count > NOTES_PER_MESSAGE) return fail(error, "notes: 1 to 64 notes a message");
    if (in.size() != 2 + count * NOTE_BYTES) return fail(error, "notes: wrong length");
    notes.clear();
    for (std::size_t i = 0, at = 2; i < count; ++i, at += NOTE_BYTES) {
        NetNote note{int32_t(get32(in, at)), uint16_t(get16(in, at + 4)), get32(in, at + 6)};
        if (note.centiHertz == 0 || note.centiHertz > 2000000) return fail(error, "notes: a pitch outside 0..20000 Hz");
        notes.push_back(note);
    }
    return true;
}

// Small messages --------------------------------------------------------------

bool validKeyText(std::string_view key) {
    if (key.size() == 1) return key[0] != '\0';
    return key.size() == 2 && key[0] == '\0' && key[1] != '\0';
}

std::string encodeHello(int version) {
    std::string out(1, char(MSG_HELLO));
    put16(out, uint32_t(version));
    return out;
}

std::string encodeKey(std::string_view key) { return char(MSG_KEY) + std::string(key); }

std::string encodeWelcome(int seat, std::string_view roomCode) {
    std::string out(1, char(MSG_WELCOME));
    put16(out, PROTOCOL_VERSION);
    out += char(seat);
    out += roomCode;
    return out;
}

std::string encodeEnd(int status) { return std::string{char(MSG_END), char(uint8_t(status))}; }

std::string encodeSeatKey(int seat, std::string_view key) { return std::string{char(MSG_SEAT_KEY), char(seat)} + std::string(key); }

std::string encodeKeyDown(std::string_view key) { return char(MSG_KEY_DOWN) + std::string(key); }

std::string encodeKeyUp(std::string_view key) { return char(MSG_KEY_UP) + std::string(key); }

std::string encodeSeatHeld(int seat, std::string_view key, bool down) {
    return std::string{char(down ? MSG_SEAT_DOWN : MSG_SEAT_UP), char(seat)} + std::string(key);
}

std::string encodeComputers(unsigned players) { return std::string{char(MSG_COMPUTERS), char(uint8_t(players))}; }

std::string encodeHeartbeat() { return std::string(1, char(MSG_HEARTBEAT)); }

std::string encodeRecordingStopped(std::string_view why) {
    return char(MSG_RECORDING_STOPPED) + std::string(why.substr(0, RECORDING_WHY_MAX));
}

bool decodeClientMessage(std::string_view in, ClientMessage& out, std::string& error) {
    if (in.empty()) return fail(error, "an empty message");
    if (in.size() > CLIENT_MESSAGE_MAX) return fail(error, "a message too long");
    out = ClientMessage{};
    out.type = uint8_t(in[0]);
    switch (out.type) {
        case MSG_HELLO:
            // The version comes first so that every later layout can still be told "update".
            if (in.size() < 3) return fail(error, "hello: no version");
            out.version = int(get16(in, 1));
            return true;
        case MSG_KEY:
        case MSG_KEY_DOWN:
        case MSG_KEY_UP:
            out.key = std::string(in.substr(1));
            if (!validKeyText(out.key))
                return fail(error, std::string(out.type == MSG_KEY ? "key" : out.type == MSG_KEY_DOWN ? "key down" : "key up") +
                                       ": not one key text");
            return true;
        default:
            return fail(error, "unknown message type " + std::to_string(out.type));
    }
}

bool decodeWelcome(std::string_view in, Welcome& out, std::string& error) {
    if (in.size() < 3 || uint8_t(in[0]) != MSG_WELCOME) return fail(error, "not a welcome message");
    out.version = int(get16(in, 1));
    if (out.version != PROTOCOL_VERSION) return true;  // the caller tells which side to update
    if (in.size() != 4 + ROOM_CODE_LENGTH) return fail(error, "welcome: wrong length");
    out.seat = uint8_t(in[3]);
    out.roomCode = std::string(in.substr(4));
    if (out.seat > SEATS) return fail(error, "welcome: no such seat");
    if (!validRoomCode(out.roomCode)) return fail(error, "welcome: not a room code");
    return true;
}

bool decodeEnd(std::string_view in, int& status, std::string& error) {
    if (in.size() != 2 || uint8_t(in[0]) != MSG_END) return fail(error, "not an end message");
    status = uint8_t(in[1]);
    return true;
}

bool decodeComputers(std::string_view in, unsigned& players, std::string& error) {
    if (in.size() != 2 || uint8_t(in[0]) != MSG_COMPUTERS) return fail(error, "not a computers message");
    players = uint8_t(in[1]);
    if (players & ~0x1Eu) return fail(error, "computers: no such player");  // bits 1..4 only
    return true;
}

bool decodeHeartbeat(std::string_view in, std::string& error) {
    if (in.size() != 1 || uint8_t(in[0]) != MSG_HEARTBEAT) return fail(error, "not a heartbeat message");
    return true;
}

bool decodeRecordingStopped(std::string_view in, std::string& why, std::string& error) {
    if (in.empty() || uint8_t(in[0]) != MSG_RECORDING_STOPPED) return fail(error, "not a recording message");
    if (in.size() - 1 > RECORDING_WHY_MAX) return fail(error, "recording: the reason too long");
    for (char c : in.substr(1))
        if (c < ' ' || c > '~') return fail(error, "recording: the reason not printable");
    why = std::string(in.substr(1));
    return true;
}

bool decodeSeatKey(std::string_view in, SeatKey& out, std::string& error) {
    if (in.size() < 3 || uint8_t(in[0]) != MSG_SEAT_KEY) return fail(error, "not a seat key message");
    out.seat = uint8_t(in[1]);
    out.key = std::string(in.substr(2));
    if (out.seat < 1 || out.seat > SEATS) return fail(error, "seat key: no such seat");
    if (!validKeyText(out.key)) return fail(error, "seat key: not one key text");
    return true;
}

bool decodeSeatHeld(std::string_view in, SeatKey& out, bool& down, std::string& error) {
    const uint8_t type = in.empty() ? 0 : uint8_t(in[0]);
    if (in.size() < 3 || (type != MSG_SEAT_DOWN && type != MSG_SEAT_UP)) return fail(error, "not a seat down or up message");
    down = type == MSG_SEAT_DOWN;
    out.seat = uint8_t(in[1]);
    out.key = std::string(in.substr(2));
    if (out.seat < 1 || out.seat > SEATS) return fail(error, "seat held key: no such seat");
    if (!validKeyText(out.key)) return fail(error, "seat held key: not one key text");
    return true;
}

// Room codes and frames -------------------------------------------------------

bool validRoomCode(std::string_view code) {
    if (code.size() != ROOM_CODE_LENGTH) return false;
    for (char c : code)
        if (c == '\0' || !std::strchr(ROOM_CODE_ALPHABET, c)) return false;
    return true;
}

std::string frame(std::string_view message) {
    std::string out;
    put32(out, uint32_t(message.size()));
    out += message;
    return out;
}

}  // namespace zandrovia
