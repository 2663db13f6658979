#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Suspending costs nothing: after Ctrl+Z and fg, twice, the menu and then a match use
# as little of a core as they did before (a wake-up left unread once made every later
# wait end at once, a core's worth of spinning). The bound is generous, the figures
# measured are printed; bench/terminal_idle_bench measures the idle screens closely.
. "$(dirname "$0")/tmux_helpers.sh"

bundled_stages
LIMIT=10    # percent of a core

# cpu_percent PID SECONDS: the share of a core the process used over that time.
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
cpu_percent() {
    local before after
    before="$(cpu_ticks "$1")" || fail "no process $1"
    sleep "$2"
    after="$(cpu_ticks "$1")" || fail "no process $1"
    echo $(( (after - before) * 100 / ($(getconf CLK_TCK) * $2) ))
}

# suspend_and_resume TEXT: Ctrl+Z, then fg, and the game shows TEXT again. The shell
# goes on with the rest of a line whose job stopped, so each fg line records the modes
# and the status of its own.
suspend_and_resume() {
    keys C-z
    wait_for 'Stopped'
    keys C-l
    type_line 'fg; echo "resumed=$?"; stty -g > after'
    wait_for "$1"
    [ "$(pane_flag alternate_on)" = 1 ] || fail "fg did not return to the game's screen"
}

start_pane 100 30
play_bundled --mute
wait_for '1 = English'
pid="$(game_pid)"
[ -n "$pid" ] || fail "no game process"
keys 1
wait_for "Gotta blast 'em all" 40
suspend_and_resume "Gotta blast 'em all"
suspend_and_resume "Gotta blast 'em all"
sleep 0.5
menu="$(cpu_percent "$pid" 3)"
[ "$menu" -lt "$LIMIT" ] || fail "the menu uses $menu% of a core after two suspends"

start_from_menu
suspend_and_resume '☺'
sleep 0.5
match="$(cpu_percent "$pid" 3)"
[ "$match" -lt "$LIMIT" ] || fail "the match uses $match% of a core after three suspends"

keys Escape
wait_for 'E X I T \?   \[ Y / N \]'
keys y
leave_by_menu
wait_for '^resumed=0$'
modes_restored
echo "suspend: ok (menu $menu%, match $match% of a core after suspends)"
