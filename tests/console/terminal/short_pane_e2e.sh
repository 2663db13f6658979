#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# 80 x 24, the size most terminals open with, plays: no screen of the usual flows writes
# row 25, so the language choice, the menu, the key configuration and a match show rows
# 1..24 with the cursor visible, and the request to enlarge never shows. The pane is
# sampled all along, so that a request shown for a moment is seen too.
. "$(dirname "$0")/tmux_helpers.sh"

bundled_stages

start_pane 80 24
play_bundled

( while :; do pane >> "$WORK/samples" 2>/dev/null; sleep 0.05; done ) &
sampler=$!
trap 'kill $sampler 2>/dev/null; cleanup' EXIT

cursor_shown() {  # WHERE: the cursor is visible, inside the pane
    [ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor is hidden on $1"
    [ "$(pane_flag cursor_y)" -lt 24 ] || fail "the cursor is below the pane on $1"
}

wait_for '1 = English'
[ "$(pane | head -n 1)" = "Zandrovia 1.1a" ] || fail "row 1 is not at the top of the pane"
cursor_shown "the language choice"
keys 1
wait_for "Gotta blast 'em all" 40
cursor_shown "the menu"
sleep 0.3
keys Down
sleep 0.2
keys Enter                      # Options: the key configuration
wait_for 'KEYBOARD  CONFIGURATION'
wait_for '╚═{78}╝'              # its frame's last row, row 23
cursor_shown "the key configuration"
keys Escape
wait_for "Gotta blast 'em all" 10
sleep 0.3
keys Enter                      # Start: the menu is drawn afresh, its marker on Start
wait_for 'STAGE SELECT'
keys Enter
wait_for 'HOW MANY PLAYERS'
keys Enter
wait_for 'P r e s s   a n y   k e y' 10
cursor_shown "the start of the match"
keys Space
wait_for '☺' 15                 # the windows are drawn from the Board: the match runs
wait_for 'X = 2     Y = 2'
keys Right
wait_for 'X = 3     Y = 2'
cursor_shown "the match"
keys Escape
wait_for 'E X I T \?   \[ Y / N \]'
keys y
exit_by_menu
kill $sampler 2>/dev/null
wait $sampler 2>/dev/null
[ -s "$WORK/samples" ] || fail "the pane was never sampled"
grep -q 'at least 80' "$WORK/samples" && fail "the request to enlarge showed: $(grep -m1 'at least 80' "$WORK/samples")"
echo "80 x 24: ok"
