// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzzes every decoder of online play with the same bytes: whatever a client, a room
// or a server sends, a decoder either refuses it with a reason or takes it whole, and a
// screen it takes survives a round trip through a full update.
#include "console/room/protocol.h"

#include <cstdlib>
#include <cstring>

using namespace zandrovia;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string error;

    ScreenModel model;
    resetScreenModel();
    model = screen;
    if (applyScreen(in, model, error)) {
        if (model.width != 40 && model.width != 80) std::abort();
        ScreenModel copy;
        std::memset(copy.palette, 0, sizeof copy.palette);
        if (!applyScreen(encodeScreen(model, model, true), copy, error)) std::abort();
        if (std::memcmp(copy.cells, model.cells, sizeof model.cells) != 0) std::abort();
        if (std::memcmp(copy.palette, model.palette, sizeof model.palette) != 0) std::abort();
        ScreenModel start = screen;
        ScreenModel partial = screen;
        std::string update = encodeScreen(start, model, false);
        if (!update.empty() && !applyScreen(update, partial, error)) std::abort();
    } else if (error.empty()) {
        std::abort();
    }

    ClientMessage message;
    if (decodeClientMessage(in, message, error) && message.type == MSG_KEY && !validKeyText(message.key)) std::abort();
    std::vector<NetNote> notes;
    if (decodeNotes(in, notes, error) && (notes.empty() || notes.size() > NOTES_PER_MESSAGE)) std::abort();
    Welcome welcome;
    decodeWelcome(in, welcome, error);
    int status = 0;
    decodeEnd(in, status, error);
    SeatKey key;
    if (decodeSeatKey(in, key, error) && (key.seat < 1 || key.seat > SEATS)) std::abort();
    unsigned players = 0;
    if (decodeComputers(in, players, error) && (players & 1 || players >> (SEATS + 1))) std::abort();
    Roster roster;
    if (decodeRoster(in, roster, error))  // every name it takes is one the name rule keeps whole
        for (const RosterEntry& p : roster.people)
            if (p.seat > SEATS || (!p.name.empty() && cleanName(p.name) != p.name)) std::abort();
    if (std::string name = cleanName(in); !name.empty() && !validName(name)) std::abort();  // the rule is stable
    Notice notice;
    if (decodeNotice(in, notice, error) &&
        (notice.text.size() > NOTICE_MAX || !decodeNotice(encodeNotice(notice.kind, notice.text), notice, error)))
        std::abort();
    std::string token;
    if (decodeSeatToken(in, token, error) && !validSeatToken(token)) std::abort();
    int host = 0;
    if (decodeHost(in, host, error) && (host < 1 || host > SEATS)) std::abort();
    RoomState state;
    if (decodeRoomState(in, state, error) && (state.players < 1 || state.players > SEATS || state.phase > PHASE_ENDED))
        std::abort();
    return 0;
}
