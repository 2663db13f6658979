#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A screen left alone sleeps until something comes: at the stage selection, after
# seconds of nothing, a key, a resize and Ctrl+Z with fg each still get their answer
# at once (within the generous bound of a loaded machine; the key-to-screen figure is
# the benchmark's).
. "$(dirname "$0")/tmux_helpers.sh"

bundled_stages

start_pane 100 30
play_bundled
wait_for '1 = English'
keys 1
wait_for "Gotta blast 'em all" 40
sleep 0.3
keys Enter
wait_for 'STAGE SELECT'
wait_for '^ *1 *$'

asleep() { sleep 4; }           # longer than a screen keeps looking often after a change

asleep
keys Right
wait_for '^ *2 *$' 2

asleep
tmux -L "$SOCKET" resize-window -t t -x 70 -y 30
wait_for '\(70 x 30\)' 2
tmux -L "$SOCKET" resize-window -t t -x 100 -y 30
wait_for 'STAGE SELECT' 2

asleep
keys C-z
wait_for 'Stopped' 2
type_line 'fg; echo "resumed=$?"; stty -g > after'   # the line before went on when stopped
wait_for 'STAGE SELECT' 2
asleep
keys Right
wait_for '^ *3 *$' 2

kill -TERM "$(game_pid)"
wait_for '^resumed=143$'
modes_restored
echo "sleeping screen: ok"
