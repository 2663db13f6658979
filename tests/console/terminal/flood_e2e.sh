#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A flood of input can't hold the game: the keyboard buffer keeps 15 keys, as the PC's
# did, and drops the rest, so 2,000 keys pasted into a match are gone within a few
# passes, and an Esc pressed after them brings the exit prompt at once (it took
# 2,000 / 2 passes, 15 s, when every key was kept).
. "$(dirname "$0")/tmux_helpers.sh"

bundled_stages

start_pane 100 30
play_bundled --mute
wait_for '1 = English'
keys 1
wait_for "Gotta blast 'em all" 40
sleep 0.3
start_from_menu
sleep 1.5                       # past "GO !!": the match takes keys

keys -l "$(printf 'j%.0s' $(seq 2000))"   # no player's key
sleep 0.5                       # a person's pause before the next key
start=$(date +%s%N)
keys Escape
wait_for 'E X I T \?   \[ Y / N \]' 5
took=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$took" -lt 1000 ] || fail "the exit prompt came $took ms after Esc"
keys y
exit_by_menu
echo "flood: ok (the exit prompt $took ms after Esc)"
