# SPDX-License-Identifier: GPL-2.0-or-later
# Shared by the hostile_*_e2e.sh tests: the fake server of hostile_server.py on a free
# port, and the terminal client joined to it in a tmux pane whose title was "before".
# Sourced after tmux_helpers.sh and net_helpers.sh.
command -v python3 >/dev/null 2>&1 || { echo "no python3"; exit 77; }
HOSTILE="$(dirname "$0")/hostile_server.py"
CODE=0123456789abcdef
MEMORY_LIMIT_KB=204800  # 200 MB: the client's whole high-water mark, under any flood

# hostile MODE: starts the fake server in that mode; sets PORT.
hostile() {
    python3 "$HOSTILE" "$1" >"$WORK/hostile_$1.out" 2>&1 &
    CHILDREN+=("$!")
    for _ in $(seq 100); do
        PORT=$(sed -n 's/^port //p' "$WORK/hostile_$1.out")
        [ -n "$PORT" ] && return 0
        sleep 0.05
    done
    fail "the fake server ($1) did not start"
}

# start_client: the terminal client on the fake server, in the pane.
start_client() {
    type_line "clear; printf '\\033]0;before\\007'; stty -g > before; '$ZANDROVIA' --join ws://127.0.0.1:$PORT/$CODE 2>client.err; status=\$?; stty -g > after; echo \"exit=\$status\""
}

# join: start_client, returning once the client shows the room's code in the title,
# with its pid in PID.
join() {
    start_client
    for _ in $(seq 200); do
        [[ "$(pane_flag pane_title)" == *"$CODE (player 1)"* ]] && break
        sleep 0.05
    done
    [[ "$(pane_flag pane_title)" == *"$CODE (player 1)"* ]] || fail "no title with the room: '$(pane_flag pane_title)'"
    PID=$(game_pid)
    [ -n "$PID" ] || fail "no client running"
}

# high_water: the client's peak resident memory in kB.
high_water() { sed -n 's/^VmHWM:[^0-9]*\([0-9]*\) kB/\1/p' "/proc/$PID/status" 2>/dev/null; }

# gone_within MS: until the client has ended, failing after MS milliseconds; sets TOOK (ms).
gone_within() {
    local start now
    start=$(date +%s%N)
    while kill -0 "$PID" 2>/dev/null; do
        now=$(date +%s%N)
        (( (now - start) / 1000000 < $1 )) || fail "the client was still running after $1 ms"
        sleep 0.01
    done
    TOOK=$(( ($(date +%s%N) - start) / 1000000 ))
}

# left STATUS: the client's status, the terminal's modes, and the title as they were.
left() {
    wait_for "^exit=$1\$" 5
    modes_restored
    [ "$(pane_flag pane_title)" = before ] || fail "the title is still '$(pane_flag pane_title)'"
}

# rejoin_said TEXT: the client's message says TEXT and how to come back.
rejoin_said() {
    grep -qF -- "left the room: $1" "$WORK/client.err" || fail "no clear message: $(cat "$WORK/client.err")"
    grep -qF -- "zandrovia --join ws://127.0.0.1:$PORT/$CODE" "$WORK/client.err" || fail "no way back: $(cat "$WORK/client.err")"
}
