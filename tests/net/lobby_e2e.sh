#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The lobby and players' names on a loopback server. With --lobby, GET /rooms lists a
# public room with its players' names, seats free and watchers, never a private one;
# names arrive cleaned (controls and direction overrides gone, quotes and backslashes
# escaped in the JSON and the log); everyone in a room hears the roster as people come
# and go; a native client's --name and --public reach the list. Without --lobby,
# /rooms is 404 and ?public changes nothing. --name refuses what the rule would change.
. "$(dirname "$0")/net_helpers.sh"
STAGE="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/tests/net/stage"
command -v python3 >/dev/null || { echo "no python3"; exit 77; }

lobby() {
    PYTHONPATH="$(dirname "$0")" python3 - "${SERVER##*:}" "$WORK/server.err" "$1" <<'PY' || fail "see above"
import http.client, json, re, struct, sys, time
from ws_peer import join
port, log, case = int(sys.argv[1]), sys.argv[2], sys.argv[3]
ROSTER = 0x85

def check(ok, what):
    if not ok:
        print("FAIL:", what); sys.exit(1)

def get(path):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    c.request("GET", path, headers={"Host": f"127.0.0.1:{port}"})
    r = c.getresponse()
    return r.status, dict(r.getheaders()), r.read()

def rooms():
    status, headers, body = get("/rooms")
    check(status == 200, f"/rooms answered {status}")
    check(headers.get("Cache-Control") == "no-store", f"/rooms may be cached: {headers}")
    check(headers.get("Content-Type") == "application/json", f"/rooms is {headers.get('Content-Type')}")
    check(not re.search(rb"[\x00-\x1f\x7f]|\xe2\x80\xae", body[:-1]), f"a raw control in {body!r}")
    return {room["code"]: room for room in json.loads(body)}

def roster(peer):
    """The next roster the peer hears: [(seat, name)] and the watchers not listed."""
    while True:
        m = peer.message()
        check(m is not None, "the connection closed before a roster")
        if m[0] == ROSTER:
            people, at = [], 4
            for _ in range(m[1]):
                seat, n = m[at], m[at + 1]
                people.append((seat, m[at + 2:at + 2 + n].decode()))
                at += 2 + n
            return people, struct.unpack("<H", m[2:4])[0]

def wait_log(pattern, seconds=5):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if re.search(pattern, open(log, encoding="utf-8", errors="replace").read()): return True
        time.sleep(0.05)
    return False

if case == "lobby":
    ann, w, why = join(port, "/new?public&name=Ann%20%22Q%22%5C%01")
    check(w and w[0] == 1, f"the public room: {w or why}")
    code = w[1]
    check(roster(ann) == ([(1, 'Ann "Q"\\')], 0), "the maker's own roster")
    hidden, w2, why = join(port, "/new?name=Private")
    check(w2 and w2[0] == 1, f"the private room: {w2 or why}")
    listed = rooms()
    check(list(listed) == [code], f"/rooms lists {list(listed)}, not only {code}")
    check(listed[code] == {"code": code, "players": [{"seat": 1, "name": 'Ann "Q"\\'}], "free_seats": 3,
                           "watchers": 0, "state": "menus"}, f"the room in /rooms: {listed[code]}")
    # A joiner from the list, its name cleaned of a direction override and a line break.
    eve, w3, why = join(port, f"/{code}?name=%E2%80%AEeve%0Aline")
    check(w3 and w3[0] == 2, f"the joiner from the list: {w3 or why}")
    zoe, w4, why = join(port, f"/{code}?watch&name=Zo%C3%AB")
    check(w4 and w4[0] == 0, f"the watcher: {w4 or why}")
    roster(ann)
    people = roster(ann)
    check(people == ([(1, 'Ann "Q"\\'), (2, "eveline"), (0, "Zoë")], 0), f"the roster after two joins: {people}")
    room = rooms()[code]
    check(room["players"] == [{"seat": 1, "name": 'Ann "Q"\\'}, {"seat": 2, "name": "eveline"}] and
          room["free_seats"] == 2 and room["watchers"] == 1, f"the room after two joins: {room}")
    eve.sock.close()
    check(roster(ann) == ([(1, 'Ann "Q"\\'), (0, "Zoë")], 0), "the roster after player 2 left")
    check(wait_log(r"joined room \S+ as player 1, named \"Ann \\x22Q\\x22\\x5c\""), "the log's join line with the name")
    check(wait_log(r"left room \S+, named \"eveline\""), "the log's leave line with the name")
    check(not re.search(r"[\x00-\x08\x0b-\x1f\u202e]", open(log, encoding="utf-8").read()), "a raw control in the log")
elif case == "native":
    for _ in range(100):
        if any(p["name"] == "Bo Ö" for room in rooms().values() for p in room["players"]): break
        time.sleep(0.1)
    else:
        check(False, f"the native client's room is not in /rooms: {rooms()}")
elif case == "no-lobby":
    status, _, _ = get("/rooms")
    check(status == 404, f"/rooms without --lobby answered {status}")
    p, w, why = join(port, "/new?public&name=Ann")
    check(w and w[0] == 1, f"/new?public without a lobby: {w or why}")
PY
}

start_server "$STAGE" --lobby
lobby lobby
printf 'run 6\n' >"$WORK/bo.script"
"$ZANDROVIA" --join "$SERVER/new" --public --name "Bo Ö" --headless --script "$WORK/bo.script" >"$WORK/bo.out" 2>"$WORK/bo.err" &
bo_PID=$!
CHILDREN+=("$bo_PID")
lobby native
stop_server

start_server "$STAGE"
lobby no-lobby
stop_server

# What the rule would change is refused at the command line, before any connection.
for name in $'a\tb' ' lead' 'seventeen letters' $'rtl\u202e'; do
    status=0
    "$ZANDROVIA" --join ws://127.0.0.1:9/new --name "$name" --headless --script /dev/null >/dev/null 2>"$WORK/name.err" ||
        status=$?
    [ "$status" -eq 2 ] && grep -q -- "--name needs" "$WORK/name.err" || fail "--name '$name': status $status, $(cat "$WORK/name.err")"
done
status=0
"$ZANDROVIA" --join ws://127.0.0.1:9/0123456789abcdef --public --headless --script /dev/null 2>"$WORK/public.err" || status=$?
[ "$status" -eq 2 ] && grep -q "needs --join ws://HOST:PORT/new" "$WORK/public.err" || fail "--public on a room's code: $status"
echo "ok"
