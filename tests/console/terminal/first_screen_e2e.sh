#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The first screen in a real terminal: its texts where they belong, in their colours,
# the border around it, and the shell's screen back after the choice.
. "$(dirname "$0")/tmux_helpers.sh"

start_pane 100 30
run_game COLORTERM=truecolor
wait_for '1 = English'
[ "$(pane_flag alternate_on)" = 1 ] || fail "the game is not on the alternate screen"

# The 80 x 25 area is centred: 10 columns and 2 rows of border around it.
expect_line() {  # ROW TEXT: the text at column 11 of that row
    local line
    line="$(pane | sed -n "$1p")"
    [ "${line:10:${#2}}" = "$2" ] || fail "row $1 is '$line', not '$2' at column 11"
}
expect_line 3 "Zandrovia 1.1a"
expect_line 6 "Please select language."
expect_line 7 "Por favor, seleccione idioma."
expect_line 9 "1 = English"
expect_line 10 "2 = Español"

coloured="$(pane -e)"
expect_colour() {  # TEXT RGB: the text shows in that foreground
    echo "$coloured" | grep -F "$1" | grep -q "38;2;$2m$1" || fail "'$1' is not in colour $2: $(echo "$coloured" | grep -F "$1" | cat -v)"
}
expect_colour "Zandrovia 1.1a" "255;255;255"
expect_colour "Please select language." "85;85;255"
expect_colour "2 = Español" "255;255;85"
echo "$coloured" | head -n 1 | grep -q "48;2;0;0;0m" || fail "the border is not black"

keys 3 Enter Up   # ignored
sleep 0.3
pane | grep -q '1 = English' || fail "a key other than 1 or 2 ended the first screen"
keys 2
leave_by_menu
wait_for '^exit=0$'
pane | grep -q 'Zandrovia' && fail "the game's screen is still shown"
modes_restored
echo "first screen: ok"
