#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Gamepads in the terminal (tmux, no kitty protocol): two virtual pads drive the whole
# evening without the keyboard. Pad 1's Left chooses English, Start and A go through the
# menus to a three-player match; pad 1 holds the d-pad right and pad 2 down for 2 s, and
# each player walks as a held key does (the press and 17 repeats). A pad plugged in
# mid-match steers player 3 with the stick; A and the right trigger fire (the recording
# holds players 1's and 2's fire keys); Start asks to leave, Back says yes, and the menu's
# Exit ends the program.
set -u
. "$(dirname "$0")/tmux_helpers.sh"
bundled_stages

mkfifo "$WORK/pads" || fail "no FIFO"
exec 3<>"$WORK/pads"
# pad PAD CONTROL VALUE; tap PAD CONTROL: down and up again.
pad() { echo "$*" >&3; }
tap() { pad "$1" "$2" 1; sleep 0.1; pad "$1" "$2" 0; sleep 0.3; }
# The panel's "X = .. Y = .." of player 1 (row 3), 2 (row 8) or 3 (row 13): "X Y".
position() { pane | sed -n "$1p" | tr -d ' ' | sed -n 's/.*X=\([0-9]*\)Y=\([0-9]*\).*/\1 \2/p'; }
# walked WHAT FROM TO MIN MAX: the cells walked lie within MIN..MAX.
walked() {
    local cells=$(($3 - $2))
    [ -n "${ZANDROVIA_VERBOSE:-}" ] && echo "  $1 walked $cells"
    [ "$cells" -ge "$4" ] && [ "$cells" -le "$5" ] || fail "$1 walked $cells ($4..$5)"
}

start_pane 80 25
play_bundled ZANDROVIA_TEST_PADS=2 "ZANDROVIA_TEST_PAD_INPUT=$WORK/pads" --mute --record "$WORK/run.rec"
wait_for 'Please select language' 10
tap 1 dpleft
wait_for "Gotta blast 'em all" 40
started=no
for _ in $(seq 10); do  # the menu throws away what came before it
    tap 1 start
    for _ in $(seq 30); do
        pane | grep -q 'STAGE SELECT' && { started=yes; break 2; }
        sleep 0.1
    done
done
[ $started = yes ] || fail "Start did not start"
tap 2 a
wait_for 'HOW MANY PLAYERS' 5
tap 1 dpup
wait_for '^ *3 *$' 5
tap 1 a
wait_for 'P r e s s   a n y   k e y' 10
tap 2 b
wait_for '☺' 15
sleep 3  # the match begins when "GO !!" goes

read -r x1 _ <<<"$(position 3)"
read -r _ y2 <<<"$(position 8)"
pad 1 dpright 1
pad 2 dpdown 1
sleep 2
pad 1 dpright 0
pad 2 dpdown 0
sleep 0.5
read -r x1after _ <<<"$(position 3)"
read -r _ y2after <<<"$(position 8)"
walked "player 1 (pad 1's d-pad)" "$x1" "$x1after" 15 20
walked "player 2 (pad 2's d-pad)" "$y2" "$y2after" 15 20

pad attach
sleep 0.5
read -r x3 _ <<<"$(position 13)"
pad 3 leftx 32767
sleep 1
pad 3 leftx 0
sleep 0.5
read -r x3after _ <<<"$(position 13)"
walked "player 3 (the pad plugged in, its stick)" "$x3" "$x3after" 5 12

tap 1 a
pad 2 righttrigger 32767
sleep 0.1
pad 2 righttrigger 0
sleep 0.3
tap 1 start
wait_for 'E X I T' 5
tap 1 back
wait_for "Gotta blast 'em all" 40
sleep 0.3
tap 2 dpup
tap 2 start
wait_for '^exit=0$' 10
modes_restored

# In the match: player 3's right ("6"), player 1's fire (Enter), player 2's (Tab).
keys_taken=$(awk '$3 == "key" { print $4 }' "$WORK/run.rec" | tr '\n' ' ')
for key in 6 Enter Tab; do
    grep -qE "(^| )X .*$key( |$)" <<<"$keys_taken" || fail "no '$key' after the walk in the recording: $keys_taken"
done
exit 0
