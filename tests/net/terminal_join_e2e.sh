#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The terminal client in a real terminal: it prints the room's address first on stderr
# and puts it in the terminal's title, draws the mirrored screen, sends the keys typed
# there, and when the server stops gives the terminal back as it was, with a clear
# message and no command to rejoin a seat that ended with the server.
. "$(dirname "$0")/../console/terminal/tmux_helpers.sh"
. "$(dirname "$0")/net_helpers.sh"
DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/data"

start_server "$DATA"
start_pane 100 30
type_line "stty -g > before; '$ZANDROVIA' --join '$SERVER/new' 2>client.err; status=\$?; stty -g > after; echo \"exit=\$status\""
wait_for '1 = English'
ROOM=$(head -n 1 "$WORK/client.err")
[[ "$ROOM" =~ ^ws://127\.0\.0\.1:[0-9]+/[0-9a-z]{16}$ ]] || fail "the first line of stderr is '$ROOM'"
[[ "$(pane_flag pane_title)" == *"$ROOM (player 1)"* ]] || fail "the title is '$(pane_flag pane_title)'"
expect_row() { pane | sed -n "$1p" | grep -qF -- "$2" || fail "row $1 is '$(pane | sed -n "$1p")', not '$2'"; }
expect_row 9 "          1 = English"      # the 80 x 25 screen centred: column 11, row 3

keys 1
wait_for "Gotta blast 'em all" 40

stop_server
wait_for '^exit=1$' 10
modes_restored
grep -q "left the room: the server is stopping; the room ended with it" "$WORK/client.err" || fail "no clear message: $(cat "$WORK/client.err")"
! grep -qF -- "--join" "$WORK/client.err" || fail "a way back to a room that is gone: $(cat "$WORK/client.err")"
