#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every way out gives the terminal back as it was: the same modes (stty -g), the
# main screen, the cursor shown. Ctrl+Z suspends and fg brings the game back.
. "$(dirname "$0")/tmux_helpers.sh"

start_pane 90 28

# stop_by HOW STATUS: start the game, stop it that way, expect that exit status.
stop_by() {
    rm -f "$WORK/before" "$WORK/after"
    keys C-l
    run_game
    wait_for '1 = English'
    case "$1" in
        C-c) keys C-c ;;
        *) pid="$(game_pid)"; [ -n "$pid" ] || fail "no game process"; kill "-$1" "$pid" ;;
    esac
    wait_for "^exit=$2\$"
    modes_restored
    pane -e | grep "^exit=" | grep -q $'\e' && fail "colours were left set after $1"
    echo "$1: ok"
}

stop_by TERM 143
stop_by HUP 129
stop_by C-c 130
stop_by INT 130

# A crash: the terminal is given back before the signal takes its course.
rm -f "$WORK/before" "$WORK/after"
keys C-l
run_game
wait_for '1 = English'
kill -SEGV "$(game_pid)"
wait_for '^exit=[0-9]+$'
modes_restored
echo "SEGV: ok"

# Ctrl+Z: the shell's terminal while stopped, the game repainted after fg.
rm -f "$WORK/before" "$WORK/after"
keys C-l
run_game
wait_for '1 = English'
keys C-z
wait_for 'Stopped'
[ "$(pane_flag alternate_on)" = 0 ] || fail "suspended on the alternate screen"
type_line 'stty -g > stopped; fg; echo "resumed=$?"; stty -g > after'  # the line before went on when stopped
wait_for '1 = English'
[ "$(pane_flag alternate_on)" = 1 ] || fail "fg did not return to the game's screen"
cmp -s "$WORK/before" "$WORK/stopped" || fail "modes while stopped differ from before"
keys 1
leave_by_menu
wait_for '^resumed=0$'
modes_restored
echo "Ctrl+Z: ok"
