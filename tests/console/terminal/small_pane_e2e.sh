#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A terminal smaller than 80 x 24 shows the request to enlarge it; the game goes on
# once it fits.
. "$(dirname "$0")/tmux_helpers.sh"

start_pane 60 20
run_game
wait_for 'at least 80 x 24'
wait_for '\(60 x 20\)'
pane | grep -q '1 = English' && fail "the first screen shows in a pane too small for it"
tmux -L "$SOCKET" resize-window -t t -x 70 -y 30
wait_for '\(70 x 30\)'
tmux -L "$SOCKET" resize-window -t t -x 82 -y 26
wait_for '1 = English'
line="$(pane | grep -n 'Zandrovia 1.1a')"
[ "${line%%:*}" = 1 ] && [ "$(echo "$line" | cut -c3-4)" = " Z" ] || fail "the screen is not centred: '$line'"
keys 1
leave_by_menu
wait_for '^exit=0$'
modes_restored
echo "small pane: ok"
