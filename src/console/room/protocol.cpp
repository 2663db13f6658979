// SPDX-License-Identifier: GPL-2.0-or-later
// The bytes of online play: encoders and strict decoders. A decoder accepts exactly
// the layout in docs/protocol.md and names the first thing that is wrong.
#include "console/room/protocol.h"

#include <algorithm>
#include <cstring>

namespace zandrovia {

namespace {

// Builds and parses the messages of online play as byte strings that start with a type byte and
// hold numbers low byte first. Decoders return false with a reason in error, by way of fail.
// Screens travel as differences: encodeScreen compares two models and applyScreen patches the
// receiver's, which must therefore match the sender's from model unless the message is full. Names
// pass through cleanName when a roster is encoded and are held to the same rules when it is
// decoded. frame puts a length in front of a finished message.
constexpr uint8_t SCREEN_FULL = 1, SCREEN_PALETTE = 2;
constexpr std::size_t SCREEN_HEADER = 5;
constexpr std::size_t NOTE_BYTES = 10;
constexpr int RUN_GAP = 2;  // unchanged cells a run swallows rather than start a new one (3 bytes)

// The low byte goes first: 0x1234 is sent as 34 12. Higher bits are dropped, which put32 relies on
// for its two halves.
void put16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// The caller must have checked the length. The cast to uint8_t comes first because char may be
// signed, and a byte such as 0x80 would otherwise spread its sign over the upper bits.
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
    // With full set, from is never looked at for cells or palette, so a receiver with an unknown
    // screen can be brought up to date.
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
                // A full screen sends one run a row over SCREEN_MAX_COLUMNS, even when to.width is
                // 40, so cells beyond the visible width match as well.
                end = SCREEN_MAX_COLUMNS;
            } else {
                // The limit moves along with end. Changes at columns 5 and 8 become one run of
                // four cells, since end goes from 6 to 9; with changes at 5 and 9 the search stops
                // after column 8 and a second run starts.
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
    // An empty string tells the caller that nothing differs and there is nothing to send. A moved
    // cursor or a new width alone still yields the five header bytes.
    if (!full && !cells && !palette && from.width == to.width && from.cursorRow == to.cursorRow &&
        from.cursorColumn == to.cursorColumn)
        return std::string();
    return out;
}

// Works in two passes, first checking the whole message and then changing the model, so a refused
// message leaves the model as it was.
bool applyScreen(std::string_view in, ScreenModel& model, std::string& error) {
    if (in.size() < SCREEN_HEADER || uint8_t(in[0]) != MSG_SCREEN) return fail(error, "not a screen message");
    uint8_t flags = uint8_t(in[1]);
    if (flags & ~(SCREEN_FULL | SCREEN_PALETTE)) return fail(error, "screen: unknown flags");
    int width = uint8_t(in[2]), row = uint8_t(in[3]), column = uint8_t(in[4]);
    if (width != 40 && width != 80) return fail(error, "screen: width must be 40 or 80");
    // The column may be one past the width, where the cursor stands after the last cell is
    // written; renderScreen draws it on the last column.
    if (row < 1 || row > SCREEN_ROWS || column < 1 || column > width + 1)
        return fail(error, "screen: cursor outside the screen");
    std::size_t at = SCREEN_HEADER;
    // Held in a local copy because a run further on may still be refused, and the model must not
    // have the new colours by then.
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
        // r and c count from 0, unlike the cursor. A run may not wrap into the next row: with 80
        // columns, c = 78 takes n = 2 but not 3. An empty run is refused too.
        if (r >= SCREEN_ROWS || c >= SCREEN_MAX_COLUMNS || n == 0 || c + n > SCREEN_MAX_COLUMNS)
            return fail(error, "screen: a run outside the screen");
        // The header check above guarantees at least three bytes from check on, so this
        // subtraction cannot wrap below zero.
        if (in.size() - check - 3 < std::size_t(n) * 2) return fail(error, "screen: a run cut short");
        check += 3 + std::size_t(n) * 2;
    }
    model.width = width;
    model.cursorRow = row;
    model.cursorColumn = column;
    if (flags & SCREEN_PALETTE) std::memcpy(model.palette, palette, sizeof palette);
    // Reads without bounds checks because the loop above went over the same bytes in the same
    // steps.
    while (at < in.size()) {
        int r = uint8_t(in[at]), c = uint8_t(in[at + 1]), n = uint8_t(in[at + 2]);
        at += 3;
        for (int i = 0; i < n; ++i, at += 2) model.cells[r][c + i] = ScreenCell{uint8_t(in[at]), uint8_t(in[at + 1])};
    }
    // Goes up for every accepted message, even one that leaves the cells as they were.
    ++model.version;
    return true;
}

// Notes -----------------------------------------------------------------------

std::string encodeNotes(const std::vector<NetNote>& notes) {
    std::string out;
    out += char(MSG_NOTES);
    // The count has one byte and decodeNotes takes 1 to NOTES_PER_MESSAGE, so the caller splits
    // longer lists and sends no empty one.
    out += char(notes.size());
    for (const NetNote& note : notes) {
        put32(out, uint32_t(note.startMs));
        put16(out, note.lengthMs);
        put32(out, note.centiHertz);
    }
    return out;
}

// Replaces the contents of notes. A bad pitch ends the decoding midway with the earlier notes
// already stored, so the list is only meaningful when the result is true.
bool decodeNotes(std::string_view in, std::vector<NetNote>& notes, std::string& error) {
    if (in.size() < 2 || uint8_t(in[0]) != MSG_NOTES) return fail(error, "not a notes message");
    std::size_t count = uint8_t(in[1]);
    if (count == 0 || count > NOTES_PER_MESSAGE) return fail(error, "notes: 1 to 64 notes a message");
    // The exact length keeps all the reads below inside the message. A note is 4 bytes of start, 2
    // of length and 4 of pitch, so three notes make 32 bytes.
    if (in.size() != 2 + count * NOTE_BYTES) return fail(error, "notes: wrong length");
    notes.clear();
    for (std::size_t i = 0, at = 2; i < count; ++i, at += NOTE_BYTES) {
        // The start was sent as uint32_t; the cast back to int32_t restores a negative one.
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

// Only the low byte travels, and decodeEnd reads it unsigned: a status of -1 arrives as 255.
std::string encodeEnd(int status) { return std::string{char(MSG_END), char(uint8_t(status))}; }

std::string encodeSeatKey(int seat, std::string_view key) {
    return std::string{char(MSG_SEAT_KEY), char(seat)} + std::string(key);
}

std::string encodeKeyDown(std::string_view key) { return char(MSG_KEY_DOWN) + std::string(key); }

std::string encodeKeyUp(std::string_view key) { return char(MSG_KEY_UP) + std::string(key); }

std::string encodeSeatHeld(int seat, std::string_view key, bool down) {
    return std::string{char(down ? MSG_SEAT_DOWN : MSG_SEAT_UP), char(seat)} + std::string(key);
}

std::string encodeComputers(unsigned players) { return std::string{char(MSG_COMPUTERS), char(uint8_t(players))}; }

std::string encodeHeartbeat() { return std::string(1, char(MSG_HEARTBEAT)); }

// Cuts the reason to the length decodeRecordingStopped accepts, but does not look at its
// characters. The caller must pass printable ASCII, or the other side refuses the message.
std::string encodeRecordingStopped(std::string_view why) {
    return char(MSG_RECORDING_STOPPED) + std::string(why.substr(0, RECORDING_WHY_MAX));
}

std::string encodeLatePasses(uint32_t passes) {
    std::string out(1, char(MSG_LATE_PASSES));
    put32(out, passes);
    return out;
}

bool decodeClientMessage(std::string_view in, ClientMessage& out, std::string& error) {
    if (in.empty()) return fail(error, "an empty message");
    if (in.size() > CLIENT_MESSAGE_MAX) return fail(error, "a message too long");
    // Clears what an earlier message left in out, so a key or version from before cannot show up
    // beside the new type.
    out = ClientMessage{};
    out.type = uint8_t(in[0]);
    switch (out.type) {
        case MSG_HELLO:
            // The version comes first so that every later layout can still be told "update".
            if (in.size() < 3) return fail(error, "hello: no version");
            // Bytes after the version are ignored, so a longer hello still gives its version.
            out.version = int(get16(in, 1));
            return true;
        case MSG_KEY:
        case MSG_KEY_DOWN:
        case MSG_KEY_UP:
            out.key = std::string(in.substr(1));
            if (!validKeyText(out.key))
                return fail(error, std::string(out.type == MSG_KEY        ? "key"
                                               : out.type == MSG_KEY_DOWN ? "key down"
                                                                          : "key up") +
                                       ": not one key text");
            return true;
        default: return fail(error, "unknown message type " + std::to_string(out.type));
    }
}

bool decodeWelcome(std::string_view in, Welcome& out, std::string& error) {
    if (in.size() < 3 || uint8_t(in[0]) != MSG_WELCOME) return fail(error, "not a welcome message");
    out.version = int(get16(in, 1));
    // On this path seat and roomCode are not set although the result is true. The caller must
    // compare the version before using them.
    if (out.version != PROTOCOL_VERSION) return true;  // the caller tells which side to update
    // The four fixed bytes are the type, two of version and the seat; the rest is the room code.
    if (in.size() < 4 + ROOM_CODE_LENGTH || in.size() > 4 + ROOM_CODE_MAX) return fail(error, "welcome: wrong length");
    out.seat = uint8_t(in[3]);
    out.roomCode = std::string(in.substr(4));
    // Seat 0 passes here, while decodeSeatKey refuses it.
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
    // players is already written when this check fails. Players 2 and 4 give 0x14, which passes;
    // bit 0 stands for no player and is refused.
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
    // Bytes from 0x80 up fail whether char is signed or not: they are either below the space or
    // above the tilde.
    for (char c : in.substr(1))
        if (c < ' ' || c > '~') return fail(error, "recording: the reason not printable");
    why = std::string(in.substr(1));
    return true;
}

bool decodeLatePasses(std::string_view in, uint32_t& passes, std::string& error) {
    if (in.size() != 5 || uint8_t(in[0]) != MSG_LATE_PASSES) return fail(error, "not a late passes message");
    passes = get32(in, 1);
    return true;
}

// Fills out before checking the seat and the key, so out counts only when the result is true.
bool decodeSeatKey(std::string_view in, SeatKey& out, std::string& error) {
    if (in.size() < 3 || uint8_t(in[0]) != MSG_SEAT_KEY) return fail(error, "not a seat key message");
    out.seat = uint8_t(in[1]);
    out.key = std::string(in.substr(2));
    if (out.seat < 1 || out.seat > SEATS) return fail(error, "seat key: no such seat");
    if (!validKeyText(out.key)) return fail(error, "seat key: not one key text");
    return true;
}

// Names -----------------------------------------------------------------------

namespace {

// The code point of the UTF-8 sequence at in[at] and its length; 0 when it is none
// (cut short, overlong, a surrogate, past U+10FFFF).
std::size_t utf8At(std::string_view in, std::size_t at, char32_t& point) {
    const auto byte = [&](std::size_t i) { return uint8_t(in[at + i]); };
    const uint8_t lead = byte(0);
    std::size_t length = lead < 0x80             ? 1
                         : (lead & 0xE0) == 0xC0 ? 2
                         : (lead & 0xF0) == 0xE0 ? 3
                         : (lead & 0xF8) == 0xF0 ? 4
                                                 : 0;
    if (length == 0 || in.size() - at < length) return 0;
    // The shift leaves just the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3
    // and 4. For E2 82 AC, point goes from 0x2 to 0x82 to 0x20AC.
    point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        point = point << 6 | (byte(i) & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. C0 AF decodes to 0x2F,
    // which is below 0x80 and so overlong.
    static constexpr char32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < LEAST[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return length;
}

// What shows as itself: not a control, nothing that turns text around or hides in it.
bool visible(char32_t c) {
    if (c < 0x80) return c >= 0x20 && c < 0x7F;
    // clang-format off
    static constexpr char32_t HIDDEN[][2] = {
        {0x80, 0xA0},      {0xAD, 0xAD},      {0x061C, 0x061C}, {0x180E, 0x180E}, {0x200B, 0x200F},
        {0x2028, 0x202E},  {0x2060, 0x206F},  {0xE000, 0xF8FF}, {0xFDD0, 0xFDEF}, {0xFEFF, 0xFEFF},
        {0xFFF9, 0xFFFB},  {0xE0000, 0xE007F}, {0xF0000, 0x10FFFF},
    };
    // clang-format on
    for (const auto& range : HIDDEN)
        if (c >= range[0] && c <= range[1]) return false;
    // The mask ignores the plane and the lowest bit, so one comparison covers both code points:
    // 0x1FFFF also gives 0xFFFE.
    return (c & 0xFFFE) != 0xFFFE;  // U+FFFE and U+FFFF of every plane are no characters
}

}  // namespace

// Drops broken bytes, invisible characters and outer spaces, and keeps at most PLAYER_NAME_MAX
// code points, not bytes. Trailing spaces go last, after the cut, so a name cut right behind a
// space is trimmed too. Cleaning a cleaned name changes nothing, which validName depends on.
std::string cleanName(std::string_view raw) {
    std::string kept;
    std::size_t points = 0;
    for (std::size_t at = 0; at < raw.size() && points < PLAYER_NAME_MAX;) {
        char32_t c = 0;
        std::size_t length = utf8At(raw, at, c);
        if (length == 0) {
            ++at;  // a stray byte goes, and what follows is read afresh
            continue;
        }
        if (visible(c) && !(c == ' ' && kept.empty())) {
            kept.append(raw.substr(at, length));
            ++points;
        }
        at += length;
    }
    while (!kept.empty() && kept.back() == ' ') kept.pop_back();
    return kept;
}

// A name is valid when cleaning leaves it as it is, so the rules live in cleanName alone.
bool validName(std::string_view name) { return !name.empty() && cleanName(name) == name; }

// Lists the taken seats in seat order, then the first ROSTER_WATCHERS_LISTED watchers, who have
// seat 0. If two entries claim one seat, the first wins, because decodeRoster refuses a seat
// listed twice. Further watchers are only counted.
std::string encodeRoster(const std::vector<RosterEntry>& everyone) {
    // Holds pointers into everyone, which stays unchanged during the call, so no entry is copied.
    std::vector<const RosterEntry*> listed;
    for (int seat = 1; seat <= SEATS; ++seat)
        for (const RosterEntry& e : everyone)
            if (e.seat == seat) {
                listed.push_back(&e);
                break;
            }
    std::size_t watchers = 0;
    int more = 0;
    for (const RosterEntry& e : everyone)
        if (e.seat == 0 && watchers < ROSTER_WATCHERS_LISTED) {
            listed.push_back(&e);
            ++watchers;
        } else if (e.seat == 0) {
            ++more;
        }
    std::string out{char(MSG_ROSTER), char(listed.size())};
    // The count is capped to fit its two bytes; without that, 65536 more watchers would be sent as
    // 0.
    put16(out, uint32_t(std::min(more, 0xFFFF)));
    for (const RosterEntry* e : listed) {
        std::string name = cleanName(e->name);  // whole when the server kept it so
        out += char(e->seat);
        out += char(name.size());
        out += name;
    }
    return out;
}

bool decodeRoster(std::string_view in, Roster& out, std::string& error) {
    if (in.size() < 4 || uint8_t(in[0]) != MSG_ROSTER) return fail(error, "not a roster message");
    std::size_t count = uint8_t(in[1]);
    if (count > std::size_t(SEATS) + ROSTER_WATCHERS_LISTED) return fail(error, "roster: too many people listed");
    // Collected apart from out and moved there at the end, so a refused message leaves the
    // caller's roster alone.
    Roster roster;
    roster.moreWatchers = int(get16(in, 2));
    bool seen[SEATS + 1] = {};
    std::size_t watchers = 0, at = 4;
    for (std::size_t i = 0; i < count; ++i) {
        // at never passes in.size(), because each step forward is checked first, so the
        // subtraction cannot wrap.
        if (in.size() - at < 2) return fail(error, "roster: cut short");
        int seat = uint8_t(in[at]);
        std::size_t length = uint8_t(in[at + 1]);
        at += 2;
        if (seat > SEATS) return fail(error, "roster: no such seat");
        // Only real seats must be unique; seat 0 may repeat, once for each watcher.
        if (seat && seen[seat]) return fail(error, "roster: a seat listed twice");
        if (seat) seen[seat] = true;
        else if (++watchers > ROSTER_WATCHERS_LISTED) return fail(error, "roster: too many watchers listed");
        if (length > PLAYER_NAME_BYTES || in.size() - at < length)
            return fail(error, "roster: a name cut short or too long");
        std::string name(in.substr(at, length));
        // An empty name is allowed. Any other must already be in the form cleanName produces, and
        // is refused rather than repaired.
        if (length && !validName(name)) return fail(error, "roster: a name that is not one");
        at += length;
        roster.people.push_back({seat, std::move(name)});
    }
    if (at != in.size()) return fail(error, "roster: bytes after the last name");
    out = std::move(roster);
    return true;
}

// Seats -----------------------------------------------------------------------

namespace {
bool printable(std::string_view text) {
    for (char c : text)
        if (c < ' ' || c > '~') return false;
    return true;
}
}  // namespace

std::string encodeNotice(int kind, std::string_view text) {
    return std::string{char(MSG_NOTICE), char(uint8_t(kind))} + std::string(text.substr(0, NOTICE_MAX));
}

std::string encodeSeatToken(std::string_view token) { return char(MSG_SEAT_TOKEN) + std::string(token); }

std::string encodeHost(int seat) { return std::string{char(MSG_HOST), char(uint8_t(seat))}; }

std::string encodeRoomState(const RoomState& state) {
    return std::string{char(MSG_ROOM_STATE), char(uint8_t(state.phase)), char(uint8_t(state.players))};
}

bool decodeNotice(std::string_view in, Notice& out, std::string& error) {
    if (in.size() < 2 || uint8_t(in[0]) != MSG_NOTICE) return fail(error, "not a notice message");
    if (uint8_t(in[1]) > NOTICE_STATE) return fail(error, "notice: no such kind");
    if (in.size() - 2 > NOTICE_MAX) return fail(error, "notice: the text too long");
    if (!printable(in.substr(2))) return fail(error, "notice: the text not printable");
    // Assigned after all the checks, so out keeps its old notice on failure. An empty text is
    // accepted.
    out = Notice{uint8_t(in[1]), std::string(in.substr(2))};
    return true;
}

bool decodeSeatToken(std::string_view in, std::string& token, std::string& error) {
    if (in.empty() || uint8_t(in[0]) != MSG_SEAT_TOKEN) return fail(error, "not a seat token message");
    if (!validSeatToken(in.substr(1))) return fail(error, "seat token: not a token");
    token = std::string(in.substr(1));
    return true;
}

bool decodeHost(std::string_view in, int& seat, std::string& error) {
    if (in.size() != 2 || uint8_t(in[0]) != MSG_HOST) return fail(error, "not a host message");
    if (in[1] < 1 || in[1] > SEATS) return fail(error, "host: no such seat");
    seat = in[1];
    return true;
}

bool decodeRoomState(std::string_view in, RoomState& out, std::string& error) {
    if (in.size() != 3 || uint8_t(in[0]) != MSG_ROOM_STATE) return fail(error, "not a room state message");
    if (uint8_t(in[1]) > PHASE_ENDED) return fail(error, "room state: no such phase");
    if (in[2] < 1 || in[2] > SEATS) return fail(error, "room state: no such number of players");
    out = RoomState{uint8_t(in[1]), in[2]};
    return true;
}

// Only lower-case hex digits count, so a token written in capitals is refused.
bool validSeatToken(std::string_view token) {
    return token.size() == SEAT_TOKEN_LENGTH && token.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Gathers the differences over the whole length instead of stopping at the first, so the time
// taken does not tell how many leading characters were right. A different length does return
// early.
bool sameToken(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ |= uint8_t(a[i] ^ b[i]);
    return differ == 0;
}

// Overwrites the whole row, counted from 1, and centres the notice with a space on each side. At
// width 80 a notice of 10 characters makes a text of 12 that starts at column 34.
void drawNoticeRow(ScreenModel& shown, std::string_view notice, int rowNumber) {
    ScreenCell* row = shown.cells[rowNumber - 1];
    std::string text(1, ' ');
    text.append(notice.substr(0, std::size_t(shown.width) - 2)).push_back(' ');
    int column = (shown.width - int(text.size())) / 2;
    // As renderScreen reads it, 0x4F is foreground 15 on background 4 without blinking.
    for (int c = 0; c < shown.width; ++c) row[c] = ScreenCell{uint8_t(' '), 0x4F};
    for (std::size_t i = 0; i < text.size(); ++i) row[column + int(i)].code = uint8_t(text[i]);
}

bool decodeSeatHeld(std::string_view in, SeatKey& out, bool& down, std::string& error) {
    // An empty message gets type 0 here, so that in[0] is not read; the size check below then
    // refuses it.
    const uint8_t type = in.empty() ? 0 : uint8_t(in[0]);
    if (in.size() < 3 || (type != MSG_SEAT_DOWN && type != MSG_SEAT_UP))
        return fail(error, "not a seat down or up message");
    down = type == MSG_SEAT_DOWN;
    out.seat = uint8_t(in[1]);
    out.key = std::string(in.substr(2));
    if (out.seat < 1 || out.seat > SEATS) return fail(error, "seat held key: no such seat");
    if (!validKeyText(out.key)) return fail(error, "seat held key: not one key text");
    return true;
}

// Room codes and frames -------------------------------------------------------

bool validRoomCode(std::string_view code) {
    if (code.size() < ROOM_CODE_LENGTH || code.size() > ROOM_CODE_MAX) return false;
    for (char c : code)
        if (c == '\0' || !std::strchr(ROOM_CODE_ALPHABET, c)) return false;
    return true;
}

// Appends 16 characters to serverId, as 10 bytes are 80 bits and each character takes 5. The first
// byte gives one character and leaves 3 bits; with the second there are 11, enough for two more
// with 1 left over. The alphabet needs 32 characters for the index.
std::string roomCodeOf(std::string_view serverId, const uint8_t (&random)[10]) {
    std::string code(serverId);
    uint32_t buffer = 0;
    int bits = 0;
    for (uint8_t b : random) {
        // Old bits fall off the top of buffer without harm, since at most 4 are still waiting when
        // a byte comes in.
        buffer = buffer << 8 | b;
        bits += 8;
        while (bits >= 5) {
            code += ROOM_CODE_ALPHABET[(buffer >> (bits - 5)) & 31];
            bits -= 5;
        }
    }
    return code;
}

// The length counts the message without its own four bytes: a message of 3 bytes becomes 03 00 00
// 00 and the 3 bytes, 7 in all.
std::string frame(std::string_view message) {
    std::string out;
    put32(out, uint32_t(message.size()));
    out += message;
    return out;
}

}  // namespace zandrovia
