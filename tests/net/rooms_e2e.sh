#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Rooms that record and rooms with computer players, with the real binary on loopback.
# A server with --record DIR and --computer 2: player 1 makes a room and plays a match
# against the computer for a few seconds, leaves it at the exit prompt, gives player 2 back to the keyboard
# on the Options screen and exits. A joiner before that is seated at player 3 (player 2
# is the computer's), one after it at player 2. The room's recording plays back headless
# to the screens player 1 saw, with its fingerprint. Rooms that end from outside (empty
# for --linger seconds, the server stopped) end their recordings whole as well; and the
# options that cannot go together are refused in one line.
. "$(dirname "$0")/net_helpers.sh"
STAGE="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/tests/net/stage"

# refused MESSAGE-PATTERN ARGS...: one line on stderr that matches, status 2.
refused() {
    local pattern=$1 status=0; shift
    (cd "$STAGE" && "$ZANDROVIA" "$@") >"$WORK/refused.out" 2>"$WORK/refused.err" </dev/null || status=$?
    [ "$status" -eq 2 ] || fail "$* ended with status $status, not 2"
    [ "$(wc -l <"$WORK/refused.err")" -eq 1 ] && grep -q -- "$pattern" "$WORK/refused.err" ||
        fail "$* said: $(cat "$WORK/refused.err")"
}
touch "$WORK/a-file"
refused "no-such-dir.*No such file" --serve 127.0.0.1:0 --record "$WORK/no-such-dir"
refused "a-file.*not a directory" --serve 127.0.0.1:0 --record "$WORK/a-file"
refused "player 1 is a person" --serve 127.0.0.1:0 --computer 1,2
refused "server records it" --join ws://127.0.0.1:1/new --headless --script /dev/null --record "$WORK/x.rec"
refused "--replay .* --join" --join ws://127.0.0.1:1/new --replay "$WORK/x.rec"
refused "--replay .* --serve" --serve 127.0.0.1:0 --replay "$WORK/x.rec"
[ ! -e "$WORK/x.rec" ] || fail "a refused client made a recording"

mkdir "$WORK/rec"
start_server "$STAGE" --record "$WORK/rec" --computer 2 --linger 3
grep -q "every room records into $WORK/rec" "$WORK/server.err" || fail "the server did not say where rooms record"

client p1 "$SERVER/new" "$(cat <<'S'
wait 1 = English
key 1
wait E N T E R T A I N M E N T
run 0.3
key Space
wait Start
run 1
S
)
$TO_A_MATCH
$(cat <<'S'
key Right
key Right
key Down
run 2.5
key Esc
wait EXIT? [Y/N]
run 0.5
screen
key y
wait Gotta blast 'em all
run 0.3
key Down
key Enter
wait KEYBOARD  CONFIGURATION
run 0.3
key Right
key c
run 0.3
key Esc
wait Gotta blast 'em all
screen
run 4
key Up
key Enter
run 20
screen
S
)"
ROOM=$(room_of p1)
wait_line "$WORK/server.err" "joined room .* as player 1"
client p3 "$ROOM" "wait Start"
finish p3 0
grep -q "joined room .* as player 3" "$WORK/server.err" || fail "the second joiner was not seated at player 3"

# Player 2 is a person again once player 1 has pressed C: the next joiner sits there.
wait_line "$WORK/p1.out" "Gotta blast 'em all" 60
client p2 "$ROOM" "wait Gotta blast 'em all"
finish p2 0
finish p1 0
grep -q "joined room .* as player 2" "$WORK/server.err" || fail "the joiner after C was not seated at player 2"

# The room's recording: named by its code, announced in the log, and played back
# headless to the screens player 1 saw at the exit prompt and at the end.
CODE=${ROOM##*/}
REC="$WORK/rec/$CODE.rec"
[ -f "$REC" ] || fail "no recording $REC: $(ls "$WORK/rec")"
grep -q "room ${CODE:0:4}... started .*recording to $WORK/rec/${CODE:0:4}....rec" "$WORK/server.err" ||
    fail "the room's log line does not say where it records"
grep -qx "computer 0,2,0,0" "$REC" || fail "the recording does not hold the computer: $(head -n 12 "$REC")"
tail -n 1 "$REC" | grep -q " end exit 0 " || fail "the recording ends: $(tail -n 1 "$REC")"

# screens FILE: the screens of a headless output, each its 25 rows (the line '--' ends one).
screen_at() { awk -v n="$2" '/^--$/ { if (++k == n) exit; rows = ""; next } { rows = rows $0 "\n" } END { printf "%s", rows }' "$1"; }
printf 'wait EXIT? [Y/N]\nrun 0.5\nscreen\n' >"$WORK/checks.script"
status=0
(cd "$STAGE" && "$ZANDROVIA" --headless --replay "$REC" --script "$WORK/checks.script" --to-end) \
    >"$WORK/replay.out" 2>"$WORK/replay.err" || status=$?
[ "$status" -eq 0 ] || fail "the room's recording replayed with status $status: $(cat "$WORK/replay.err")"
[ "$(screen_at "$WORK/replay.out" 1)" = "$(screen_at "$WORK/p1.out" 1)" ] ||
    fail "at the exit prompt the replay shows: $(diff <(screen_at "$WORK/replay.out" 1) <(screen_at "$WORK/p1.out" 1))"
[ "$(screen_at "$WORK/replay.out" 2)" = "$(screen_at "$WORK/p1.out" 3)" ] ||
    fail "the replay ends on another screen: $(diff <(screen_at "$WORK/replay.out" 2) <(screen_at "$WORK/p1.out" 3))"
grep -q "^fingerprint [0-9a-f]\{16\}$" "$WORK/replay.out" || fail "no fingerprint from the replay"

# A room left empty ends after --linger seconds, a room still played when the server
# stops ends with it: both recordings end whole and play back to their recorded state.
client empty "$SERVER/new" "$(printf 'wait 1 = English\nrun 0.3\nscreen')"
finish empty 0
EMPTY=$(room_of empty)
wait_line "$WORK/server.err" "ended: the room was empty" 20
client last "$SERVER/new" "$(printf 'wait 1 = English\nrun 60')"
LAST=$(room_of last)
wait_line "$WORK/last.err" "^$LAST"
sleep 0.5
stop_server
wait "$last_PID" 2>/dev/null
for code in "${EMPTY##*/}" "${LAST##*/}"; do
    rec="$WORK/rec/$code.rec"
    for _ in $(seq 100); do tail -n 1 "$rec" | grep -q " end stop " && break; sleep 0.05; done
    tail -n 1 "$rec" | grep -q " end stop " || fail "$code's recording ends: $(tail -n 1 "$rec")"
    status=0
    (cd "$STAGE" && "$ZANDROVIA" --headless --replay "$rec" --to-end) >"$WORK/$code.replay" 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "$code's recording replayed with status $status: $(tail -n 3 "$WORK/$code.replay")"
done
[ "$(screen_at "$WORK/${EMPTY##*/}.replay" 1)" = "$(screen_at "$WORK/empty.out" 1)" ] ||
    fail "the empty room's replay ends on another screen than its client saw"
[ "$(ls "$WORK/rec" | wc -l)" -eq 3 ] || fail "the rooms left: $(ls "$WORK/rec")"
