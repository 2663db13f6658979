#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The server takes a room's frames however the socket cuts them: a screen written a few
# bytes at a time, three frames in one write, a frame whose end comes in the next
# write. Its player sees each in order; a frame of 0 bytes after them ends the room as
# broken, and the log says why. The room is a script (--game) that writes just that.
. "$(dirname "$0")/net_helpers.sh"
DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/data"
command -v python3 >/dev/null || { echo "no python3"; exit 77; }

cat >"$WORK/room.py" <<'PY'
#!/usr/bin/env python3
import socket, struct, time
room = socket.socket(fileno=3)
def framed(m): return struct.pack("<I", len(m)) + m
def screen(text):  # a full screen: the text on row 12, white on blue
    out = bytearray([0x82, 1, 80, 1, 1])
    for row in range(25):
        out += bytes([row, 0, 80]) + bytes(x for c in (text if row == 12 else "").center(80).encode() for x in (c, 0x1F))
    return bytes(out)
notes = framed(bytes([0x83, 1]) + struct.pack("<iHI", 0, 100, 44000))
room.sendall(framed(b"\x91"))
first = framed(screen("FIRST"))
for at in range(0, len(first), 7):
    room.sendall(first[at:at + 7])
    time.sleep(0.001)
room.sendall(framed(screen("SECOND")) + notes + framed(screen("THIRD")))
got = b""
while b"\x10\x01" not in got:  # a key of seat 1: its player is in
    got += room.recv(64)
fifth = framed(screen("FIFTH"))
room.sendall(framed(screen("FOURTH")) + notes + fifth[:9])
time.sleep(0.2)
room.sendall(fifth[9:] + struct.pack("<I", 0))
time.sleep(5)
PY
chmod +x "$WORK/room.py"

start_server "$DATA" --game "$WORK/room.py"
PYTHONPATH="$(dirname "$0")" python3 - "${SERVER##*:}" "$WORK/server.err" <<'PY' || fail "see above"
import re, sys, time
from ws_peer import join, key, SCREEN
port, log = int(sys.argv[1]), sys.argv[2]
NOTES = 0x83
def check(ok, what):
    if not ok:
        print("FAIL:", what); sys.exit(1)
def shows(m, text):
    return bytes(x for c in text.encode() for x in (c, 0x1F)) in m
p, w, why = join(port)  # the room starts with the join: its player sees every frame
check(w is not None, f"not seated: {why}")
seen = []
while (m := p.message()) is not None:
    if m[0] == NOTES: seen.append("notes")
    if m[0] == SCREEN: seen.append(next((t for t in ("FIRST", "SECOND", "THIRD", "FOURTH", "FIFTH") if shows(m, t)), "?"))
    if m[0] == SCREEN and seen[-1] == "THIRD": p.send(key("1"))
check(seen == ["FIRST", "SECOND", "notes", "THIRD", "FOURTH", "notes", "FIFTH"], f"the player saw: {seen}")
check(p.closed and p.closed[1] == "the game failed", f"the player was told: {p.closed}")
check(re.search(r"broke the protocol \(a frame of 0 bytes\)", open(log).read()), "the log does not say why")
PY
stop_server
echo ok
