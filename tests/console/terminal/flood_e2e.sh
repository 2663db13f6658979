#!/bin/bash
# A flood of input can't hold the game: the keyboard buffer keeps 15 keys, as the PC's
# did, and drops the rest, so 2,000 keys pasted into a match are gone within a few
# passes, and an Esc pressed after them brings the exit prompt at once (it took
# 2,000 / 2 passes, 15 s, when every key was kept).
. "$(dirname "$0")/tmux_helpers.sh"

DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../../.." && pwd)}/data"
[ -f "$DATA/KORVAX.MAP" ] || fail "no KORVAX.MAP in $DATA"

start_pane 100 30
type_line "stty -g > before; cd '$DATA'; '$ZANDROVIA' --mute; status=\$?; cd '$WORK'; stty -g > after; echo \"exit=\$status\""
wait_for '1 = English'
keys 1
wait_for "Gotta blast 'em all" 40
sleep 0.3
keys Enter                      # Start
wait_for 'STAGE SELECT'
keys Enter
wait_for 'HOW MANY PLAYERS'
keys Enter
wait_for 'P r e s s   a n y   k e y' 10
keys Space
wait_for '☺' 15
sleep 1.5                       # past "GO !!": the match takes keys

keys -l "$(printf 'j%.0s' $(seq 2000))"   # no player's key
sleep 0.5                       # a person's pause before the next key
start=$(date +%s%N)
keys Escape
wait_for 'E X I T \?   \[ Y / N \]' 5
took=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$took" -lt 1000 ] || fail "the exit prompt came $took ms after Esc"
keys y
wait_for "Gotta blast 'em all !!" 40
sleep 0.3
keys Up
sleep 0.2
keys Enter
wait_for '^exit=0$'
modes_restored
echo "flood: ok (the exit prompt $took ms after Esc)"
