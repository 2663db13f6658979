#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# One player against three computers in a real terminal: from the menu to the Options
# screen, where C makes players 2, 3 and 4 computers and L raises them to hard; then a
# four-player match whose labels and panel name the computers, played by the computers
# alone to the winner, the closing frames and the title again. The stage is a walled
# field with four bombs near each corner, where the computers' race for the bombs
# decides a match in a few hundred passes; nobody presses a key during the match.
. "$(dirname "$0")/tmux_helpers.sh"

# The stage file, in the folder play_bundled starts the game in.
DATA="$WORK"
floor=$(printf 'F%.0s' $(seq 98))
bombs="FFF4F4F4F4$(printf 'F%.0s' $(seq 78))4F4F4F4FFF"    # columns 5, 7, 9, 11 and 90, 92, 94, 96
wall=$(printf '1%.0s' $(seq 100))
{
    printf '1\r\nFour bombs a corner\r\n%s' "$wall"
    for r in $(seq 2 69); do
        case $r in 5|66) printf '1%s1' "$bombs" ;; *) printf '1%s1' "$floor" ;; esac
    done
    printf '%s\r\n' "$wall"
} > "$DATA/KORVAX.MAP"
[ "$(sed -n 3p "$DATA/KORVAX.MAP" | tr -d '\r\n' | wc -c)" -eq 7000 ] || fail "the stage is not 7000 characters"

start_pane 100 30
play_bundled --seed 12 --mute
wait_for '1 = English'
keys 1
wait_for 'Q U O R V E N T' 20
keys Space                      # the logo's last part
wait_for "Gotta blast 'em all" 40
sleep 0.3
keys Down
sleep 0.2
keys Enter                      # Options
wait_for 'KEYBOARD  CONFIGURATION'
for _ in 2 3 4; do
    keys Right; sleep 0.1
    keys c; sleep 0.1
    keys l; sleep 0.1           # normal to hard
done
wait_for 'Player 1 +CPU 2 +CPU 3 +CPU 4'
wait_for '^ *║ +HARD        HARD        HARD'
keys Escape
wait_for "Gotta blast 'em all" 40
sleep 0.3
menu_to_match 4
# The panel names the computers: "CPU 2" in double width.
wait_for 'C P U   2'
wait_for 'C P U   4'
pane | grep -q 'P L A Y E R   1' || fail "player 1 is not named PLAYER 1 on the panel"
keys Space
wait_for 'H A R D' 10           # the computers' labels with their level
wait_for '☺' 15                 # the match runs
wait_for 'W I N N E R :     P L A Y E R' 120
wait_for "Gotta blast 'em all !!" 60   # the closing frames, then the title at 80 columns
pane | grep -q 'C P U' && fail "the match screen is still shown"
exit_by_menu
echo "computers: ok"
