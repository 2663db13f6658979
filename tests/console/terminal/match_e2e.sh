#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A real match in a real terminal: started in the folder of the bundled stages, through
# the language, the menu and the stage choice to a two-player match on stage 1. The
# 40-column match screen must show double width in the pane (frames, panel, windows),
# take a key, and give way to the title after Esc and "y"; Exit then leaves the
# terminal's modes as they were.
. "$(dirname "$0")/tmux_helpers.sh"

bundled_stages

start_pane 100 30
play_bundled COLORTERM=truecolor
wait_for '1 = English'
keys 1
wait_for "Gotta blast 'em all" 40
sleep 0.3
keys Enter                      # Start
wait_for 'STAGE SELECT'
keys Enter                      # stage 1
wait_for 'HOW MANY PLAYERS'
keys Enter                      # 2 players

# The 80 x 25 area starts at column 11 and row 3; a 40-column cell takes two columns.
repeat() { local s=""; for _ in $(seq "$2"); do s+="$1"; done; printf '%s' "$s"; }
expect_line() {  # ROW TEXT: the pane's row starts with the border, then the text
    local line
    line="$(pane | sed -n "$1p")"
    [[ "$line" == "          $2"* ]] || fail "row $1 is '$line', not '$2' at column 11"
}
expect_coloured() {  # ROW RGB TEXT: the text shows in that foreground on that row
    pane -e | sed -n "$1p" | grep -qF $'\e'"[38;2;$2m$3" ||
        fail "row $1 has no '$3' in $2: $(pane -e | sed -n "$1p" | cat -v)"
}
wait_for 'P r e s s   a n y   k e y' 10
expect_line 3 "║$(repeat ' ' 51)║   P L A Y E R   1"
expect_line 13 "╚$(repeat '═' 51)╝"
expect_line 14 "              P r e s s   a n y   k e y"
expect_line 15 "╔$(repeat '═' 51)╗"
expect_coloured 3 "85;85;255" "P L A Y E R   1"
expect_coloured 13 "170;0;0" "╚═══"
expect_coloured 15 "170;0;0" "╔═══"

keys Space
wait_for '☺' 15                 # the windows are drawn from the Board: the match runs
wait_for 'X = 2     Y = 2'
expect_line 3 "$(repeat '▒' 54)  P L A Y E R   1"
expect_coloured 3 "170;0;0" "▒▒▒▒"
keys Right                      # player 1 steps right
wait_for 'X = 3     Y = 2'

keys Escape
wait_for 'E X I T \?   \[ Y / N \]'
keys y
wait_for "Gotta blast 'em all !!" 40   # the title, back at 80 columns
pane | grep -q 'P L A Y E R' && fail "the match screen is still shown"
exit_by_menu
echo "match: ok"
