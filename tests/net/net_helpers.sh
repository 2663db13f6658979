# SPDX-License-Identifier: GPL-2.0-or-later
# Shared by the online tests: a server of the real binary on a free loopback port, in
# a private folder, stopped with every room and client on the way out. The server is
# zandrovia-server ($ZANDROVIA_SERVER, or the one beside $ZANDROVIA); zandrovia --serve
# is the same server, tested by hostile_test.cpp.
[ -x "${ZANDROVIA:-}" ] || { echo "ZANDROVIA does not name the binary"; exit 77; }
ZANDROVIA_SERVER=${ZANDROVIA_SERVER:-$(dirname "$ZANDROVIA")/zandrovia-server}
[ -x "$ZANDROVIA_SERVER" ] || { echo "FAIL: no server program at $ZANDROVIA_SERVER"; exit 1; }

# Sourced after tmux_helpers.sh, it shares its folder and its clean-up.
[ -n "${WORK:-}" ] || WORK="$(mktemp -d)"
CHILDREN=()
net_cleanup() {
    for pid in "${CHILDREN[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${CHILDREN[@]}"; do wait "$pid" 2>/dev/null; done
    if declare -F cleanup >/dev/null; then cleanup; else rm -rf "$WORK"; fi
}
trap net_cleanup EXIT

logs() { for f in "$WORK"/*.err "$WORK"/*.out; do [ -s "$f" ] && { echo "--- $(basename "$f"):"; tail -n 40 "$f"; }; done; }
declare -F fail >/dev/null || fail() { echo "FAIL: $*"; logs; exit 1; }

# start_server DIR [OPTIONS...]: serves on 127.0.0.1 with a port the system picks, with
# the rooms' stage file in DIR; sets SERVER (ws://127.0.0.1:PORT) and SERVER_PID.
start_server() {
    local dir=$1; shift
    (cd "$dir" && exec "$ZANDROVIA_SERVER" --serve 127.0.0.1:0 --drain 0 "$@") 2>"$WORK/server.err" &
    SERVER_PID=$!
    CHILDREN+=("$SERVER_PID")
    for _ in $(seq 100); do
        SERVER=$(sed -n 's/.*serving rooms on \(wss*:\/\/127\.0\.0\.1:[0-9]*\);.*/\1/p' "$WORK/server.err")
        [ -n "$SERVER" ] && return 0
        sleep 0.05
    done
    fail "the server did not start"
}

# stop_server: SIGTERM, as an operator would; the server must end with status 0, and no
# sanitizer may have spoken in the server or its rooms (they share its stderr).
stop_server() {
    local status=0
    kill "$SERVER_PID"
    wait "$SERVER_PID" || status=$?
    [ "$status" -eq 0 ] || fail "the server ended with status $status"
    ! grep -q "Sanitizer" "$WORK"/*.err || fail "a sanitizer reported"
}

# Script lines from Start on the title to a match on the first stage with every player.
TO_A_MATCH='key Enter
wait STAGE SELECT
key Enter
wait HOW MANY PLAYERS
key Enter
wait Press any key
run 0.2
key Space
wait GO !!'

# Script lines from the first screen of the bundled stages to the last screen before a
# three-player match on Open Field.
TO_THREE_ON_OPEN_FIELD='wait 1 = English
key 1
wait Start
run 0.2
key Enter
wait STAGE SELECT
key Enter
wait HOW MANY PLAYERS
key Right
key Enter
wait Press any key'

# client NAME URL SCRIPT-TEXT: a headless client in the background; NAME.out and NAME.err
# in $WORK; its pid in the variable NAME_PID.
client() {
    printf '%s\n' "$3" >"$WORK/$1.script"
    "$ZANDROVIA" --join "$2" --headless --script "$WORK/$1.script" >"$WORK/$1.out" 2>"$WORK/$1.err" &
    local pid=$!
    CHILDREN+=("$pid")
    printf -v "$1_PID" '%s' "$pid"
}

# room_of NAME: the join address a client printed first on its stderr.
room_of() {
    for _ in $(seq 200); do
        local line
        line=$(head -n 1 "$WORK/$1.err" 2>/dev/null)
        [[ "$line" == ws://* ]] && { echo "$line"; return 0; }
        sleep 0.05
    done
    fail "$1 printed no room address"
}

# finish NAME STATUS: waits for the client and checks its exit status.
finish() {
    local pid_var="$1_PID" status=0
    wait "${!pid_var}" || status=$?
    [ "$status" -eq "$2" ] || fail "$1 ended with status $status, not $2"
}

# wait_line FILE PATTERN [SECONDS]: until a line of FILE matches.
wait_line() {
    for _ in $(seq $(( ${3:-30} * 20 ))); do
        grep -Eq -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "waited for '$2' in $(basename "$1")"
}
