#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Records the suite's runs again from play in a real terminal (tmux) or a real window
# (Xvfb, xdotool), then writes each run's expected end by playing it back headless.
# Not a test: run it by hand after a change that alters runs on purpose, and look at
# what changed in the .expected files before committing them.
#
#   ZANDROVIA=build/test/zandrovia tests/replays/record.sh [NAME...]    (all when none)
#
# Each run is played the way a person would: keys sent one at a time while the program
# runs at its own pace, so its clock readings and polls are those of a real run.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE_DIR=$(cd "$HERE/../.." && pwd)
export ZANDROVIA=$(cd "$(dirname "${ZANDROVIA:?}")" && pwd)/$(basename "$ZANDROVIA")
. "$SOURCE_DIR/tests/console/terminal/tmux_helpers.sh"

# A run's recording lives in the folder of the stage file it is played with (arena/),
# or here when it is played with the bundled stages; the suite plays it back the same way.
args_of() { case $1 in computers_*) echo "--computer 2:hard" ;; esac; }
place_of() { case $1 in arena_*) echo "$HERE/arena" ;; *) echo "$HERE" ;; esac; }
folder_of() { local place; place=$(place_of "$1"); [ -f "$place/KORVAX.MAP" ] && echo "$place" || echo "$SOURCE_DIR/data"; }

press() { for key in "$@"; do keys "$key"; sleep 0.15; done; }
times() { local n=$1; shift; for _ in $(seq "$n"); do press "$@"; done; }
to_menu() { wait_for "Gotta blast 'em all" 40; sleep 0.4; }

# Terminal runs -------------------------------------------------------------------

menus() {  # the menu both ways, Options with both switches and a new key, both Help pages
    keys 1
    to_menu
    press Down Up Down Down Up       # Start, Options, Start, Options, Help, Options
    press Enter
    wait_for 'KEYBOARD  CONFIGURATION'
    sleep 0.3
    press e f Right Enter
    sleep 0.3
    press q                          # player 2's Up is now Q
    sleep 0.3
    press Escape
    to_menu
    press Down Down Enter            # Help
    wait_for 'GAME RULES'
    sleep 1
    press Space
    wait_for 'Full-E'
    sleep 1
    press Space
    to_menu
    press Up Enter                   # Exit
}

spanish_three() {  # Spanish, three players on stage 3, the exit prompt refused then taken
    keys 2
    to_menu
    press Enter
    wait_for 'ESCENARIO'
    press Right Right Enter
    sleep 0.3
    press Right Enter
    wait_for 'P r e s i o n e' 10
    sleep 0.3
    press Space
    wait_for '☺' 15
    sleep 1
    times 4 Right d 6
    press Enter Tab +
    times 3 Down x 2
    sleep 0.5
    press Escape
    sleep 1
    press n
    times 3 Left a 4
    press Enter Tab +
    sleep 1
    press Escape
    sleep 1
    press s
    to_menu
    press Up Enter                   # Salir
}

four_minefield() {  # four players on the Minefield, every one moving and shooting; Ctrl+C
    keys 1
    to_menu
    press Enter
    wait_for 'STAGE SELECT'
    times 4 Right
    press Enter
    sleep 0.3
    press Right Right Enter
    wait_for 'P r e s s' 10
    sleep 0.3
    press Space
    wait_for '☺' 15
    sleep 1
    times 6 Right d 6 h
    press Enter Tab + Space
    times 6 Down x 2 u
    press Enter Tab + Space
    sleep 2
    press Escape
    sleep 1
    keys C-c                         # stopped at the exit prompt
}

arena_four_won() {  # players 2 and 3 walk into mines, player 1 over bombs: player 1 wins
    keys 1
    to_menu
    press Enter
    wait_for 'STAGE SELECT'
    press Enter
    sleep 0.3
    press Right Right Enter          # 4 players
    wait_for 'P r e s s' 10
    sleep 0.3
    press Space
    wait_for '☺' 15
    sleep 1
    times 13 a
    sleep 1
    times 13 6
    sleep 1
    press Enter k
    times 13 Right
    wait_for 'W I N N E R' 30
    to_menu
    press Up Enter
}

computers_options() {  # computer 2 from the command line, 3 made one on the Options screen
    keys 1
    to_menu
    press Down Enter
    wait_for 'KEYBOARD  CONFIGURATION'
    sleep 0.3
    press Right Right c l l          # player 3: a computer, its level cycled twice
    sleep 0.3
    press Escape
    to_menu
    press Enter
    wait_for 'STAGE SELECT'
    press Enter
    sleep 0.3
    press Right Right Enter          # 4 players: two of them computers
    wait_for 'P r e s s' 10
    sleep 0.3
    press Space
    wait_for '☺' 15
    sleep 1
    times 5 Right u
    times 5 Down m
    sleep 12
    keys C-c
}

# Window runs ---------------------------------------------------------------------

# In the window under Xvfb: the keys go to the window by xdotool.
window_run() {  # window_run NAME: plays window_NAME inside a private X server
    local name=$1
    for tool in Xvfb xvfb-run xdotool; do command -v $tool >/dev/null || { echo "no $tool"; exit 1; }; done
    unset SDL_VIDEODRIVER WAYLAND_DISPLAY
    LSAN_OPTIONS="suppressions=$SOURCE_DIR/tests/console/window/sdl_lsan.supp" SDL_FRAMEBUFFER_ACCELERATION=0 \
    SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1024x768x24" \
        bash "$0" --inside-window "$name"
}

arena_two_window() {  # two players: player 1 walks over the bombs and wins; Exit
    xkey 1
    sleep 18
    xkey Return
    sleep 1
    xkey Return
    sleep 0.5
    xkey Return                      # 2 players
    sleep 2
    xkey space
    sleep 5
    xkey Return Up
    for _ in $(seq 13); do xkey Right; done
    sleep 40                         # the winner, the closing frames, the title
    xkey Up
    sleep 0.3
    xkey Return
}

if [ "${1:-}" = --inside-window ]; then
    name=$2
    cd "$(folder_of "$name")" || exit 1
    "$ZANDROVIA" --window --mute --record "$(place_of "$name")/$name.rec" &
    game=$!
    wid=$(timeout 20 xdotool search --sync --name '^Zandrovia$' | head -1)
    [ -n "$wid" ] || { kill $game; echo "no window"; exit 1; }
    xdotool windowfocus --sync "$wid"
    xkey() { for key in "$@"; do xdotool key "$key"; sleep 0.15; done; }
    sleep 1
    "$name"
    wait $game
    exit $?
fi

record() {  # record NAME: plays it, then keeps its headless end as NAME.expected
    local name=$1 folder rec
    folder=$(folder_of "$name")
    rec=$(place_of "$name")/$name
    if [[ $name == *_window ]]; then
        window_run "$name" || fail "$name: the window run failed"
    else
        tmux -L "$SOCKET" kill-server >/dev/null 2>&1; sleep 0.5
        start_pane 100 30
        type_line "cd '$folder'; COLORTERM=truecolor '$ZANDROVIA' --record '$rec.rec' $(args_of "$name"); echo \"exit=\$?\""
        wait_for '1 = English'
        "$name"
        wait_for '^exit=' 120
    fi
    (cd "$folder" && "$ZANDROVIA" --headless --replay "$rec.rec" --to-end > "$rec.expected") ||
        fail "$name: the headless replay does not end as the run did"
    echo "$name: $(wc -l < "$rec.rec") lines, $(tail -n 1 "$rec.expected")"
}

names=("$@")
[ ${#names[@]} -gt 0 ] || names=(menus spanish_three four_minefield computers_options arena_four_won arena_two_window)
for name in "${names[@]}"; do record "$name"; done
