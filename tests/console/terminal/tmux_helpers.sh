# SPDX-License-Identifier: GPL-2.0-or-later
# Shared by the terminal's tmux tests: a private tmux server with one pane running a
# plain shell, and ways to wait for and read what the pane shows.
# Skips (exit 77) without tmux or the binary.
command -v tmux >/dev/null 2>&1 || { echo "no tmux"; exit 77; }
[ -x "${ZANDROVIA:-}" ] || { echo "ZANDROVIA does not name the binary"; exit 77; }

SOCKET="zt_$(basename "$0" .sh)_$$"
WORK="$(mktemp -d)"
# tmux leaves its socket file behind after kill-server.
cleanup() {
    tmux -L "$SOCKET" kill-server >/dev/null 2>&1; sleep 0.2
    rm -rf "$WORK"; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET"
}
trap cleanup EXIT

# The functions below act on the pane of session $PANE (t unless set), whose shell
# runs in $PANE_DIR ($WORK unless set).
fail() { echo "FAIL${PANE:+ ($PANE)}: $*"; echo "--- pane:"; tmux -L "$SOCKET" capture-pane -t "${PANE:-t}" -p 2>/dev/null; exit 1; }

# start_pane COLUMNS ROWS [NAME DIR]: a shell in a pane of that size, in $WORK; with
# NAME and DIR, in a session of that name beside the others, in DIR.
start_pane() {
    local name="${3:-t}" dir="${4:-$WORK}"
    tmux -L "$SOCKET" -f /dev/null new-session -d -x "$1" -y "$2" -s "$name" -c "$dir" \
        "env -i PATH=\"$PATH\" HOME=\"$WORK\" HISTFILE=/dev/null TERM=screen SDL_AUDIODRIVER=dummy PS1='$ ' bash --norc --noprofile" || fail "tmux did not start"
    tmux -L "$SOCKET" set-option -g status off >/dev/null
    tmux -L "$SOCKET" resize-window -t "$name" -x "$1" -y "$2" >/dev/null 2>&1
    PANE="$name" wait_for '\$'
}

type_line() { tmux -L "$SOCKET" send-keys -t "${PANE:-t}" -l "$1"; tmux -L "$SOCKET" send-keys -t "${PANE:-t}" Enter; }
keys() { tmux -L "$SOCKET" send-keys -t "${PANE:-t}" "$@"; }
pane() { tmux -L "$SOCKET" capture-pane -t "${PANE:-t}" -p "$@"; }
pane_flag() { tmux -L "$SOCKET" display-message -t "${PANE:-t}" -p "#{$1}"; }

# wait_for PATTERN [SECONDS]: until a line of the pane matches the extended regex.
wait_for() {
    local limit=$(( ${2:-10} * 20 ))
    for _ in $(seq "$limit"); do
        pane | grep -Eq -- "$1" && return 0
        sleep 0.05
    done
    fail "waited for '$1'"
}

# leave_by_menu: after the language choice, through the logo and the title, to Exit
# in the main menu (Up from Start, then Enter).
leave_by_menu() {
    wait_for "Gotta blast 'em all" 40
    sleep 0.3
    keys Up
    sleep 0.2
    keys Enter
}

# bundled_stages: DATA names the folder of the bundled stage file.
bundled_stages() {
    DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../../.." && pwd)}/data"
    [ -f "$DATA/KORVAX.MAP" ] || fail "no KORVAX.MAP in $DATA"
}

# play_bundled [ENV=...] [OPTIONS...]: records the modes, plays with the bundled stages,
# records the status and the modes again; words before the first option set the environment.
play_bundled() {
    local env=() opts=()
    for word in "$@"; do
        if [ ${#opts[@]} -eq 0 ] && [[ "$word" == *=* && "$word" != -* ]]; then env+=("$word"); else opts+=("$word"); fi
    done
    type_line "stty -g > before; cd '$DATA'; ${env[*]} '$ZANDROVIA' ${opts[*]}; status=\$?; cd '$WORK'; stty -g > after; echo \"exit=\$status\""
}

# menu_to_match [PLAYERS]: Start in the main menu, stage 1, PLAYERS players (2 unless
# given), until "Press any key" shows.
menu_to_match() {
    local players="${1:-2}"
    keys Enter                      # Start
    wait_for 'STAGE SELECT'
    keys Enter                      # stage 1
    wait_for 'HOW MANY PLAYERS'
    if [ "$players" -gt 2 ]; then
        for _ in $(seq 3 "$players"); do keys Up; sleep 0.05; done
        wait_for "^ *$players *\$"
    fi
    keys Enter
    wait_for 'P r e s s   a n y   k e y' 10
}

# start_from_menu: menu_to_match for two players, a key past "Press any key", until the
# windows show the players.
start_from_menu() {
    menu_to_match
    keys Space
    wait_for '☺' 15
}

# exit_by_menu: from the title, Exit, and the terminal's modes as they were.
exit_by_menu() {
    leave_by_menu
    wait_for '^exit=0$'
    modes_restored
}

# The pid of the program the pane's shell runs in the foreground.
game_pid() {
    local shell_pid
    shell_pid="$(pane_flag pane_pid)"
    pgrep -P "$shell_pid" | head -n 1
}

# run_game ARGS...: records the modes, runs the game in the pane, records its status and the modes again.
run_game() {
    # The status is echoed last, so that a test that has seen it finds both records.
    type_line "stty -g > before; $* \"$ZANDROVIA\"; status=\$?; stty -g > after; echo \"exit=\$status\""
}

modes_restored() {
    local dir="${PANE_DIR:-$WORK}"
    [ -s "$dir/before" ] && [ -s "$dir/after" ] || fail "the modes were not recorded"
    cmp -s "$dir/before" "$dir/after" || fail "terminal modes differ: $(cat "$dir/before") / $(cat "$dir/after")"
    [ "$(pane_flag alternate_on)" = 0 ] || fail "still on the alternate screen"
    [ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor is hidden"
}
