#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Gamepads in the real window under Xvfb: two virtual pads drive the menus from the
# language screen to a three-player match (no key typed; PrintScreen only reads the
# screen), pad 1 holds the d-pad right and pad 2 down for 2 s and both players walk as
# held keys do, a pad plugged in mid-match steers player 3, and Start and Back leave
# the match. picture-text turns the saved pictures into text.
set -u
. "$(dirname "$0")/xvfb_helpers.sh"
needs_tools Xvfb xvfb-run xdotool
[ -x "${ZANDROVIA_PICTURE_TEXT:-}" ] || { echo "FAIL: ZANDROVIA_PICTURE_TEXT names no picture-text tool"; exit 1; }

if [ "${1:-}" = inside ]; then
    cd "$2" || exit 1
    pid= shots=0
    trap '[ -n "$pid" ] && kill $pid 2>/dev/null' EXIT
    mkfifo pads || fail "no FIFO"
    exec 3<>pads
    pad() { echo "$*" >&3; }
    tap() { pad "$1" "$2" 1; sleep 0.1; pad "$1" "$2" 0; sleep 0.3; }

    # The panel's "X=.. Y=.." of player 1 (row 3), 2 (row 8) and 3 (row 13).
    positions() {
        screen_text > screen.txt
        x1=$(sed -n 3p screen.txt | sed -n 's/.*X=\([0-9]*\).*/\1/p')
        y2=$(sed -n 8p screen.txt | sed -n 's/.*Y=\([0-9]*\).*/\1/p')
        x3=$(sed -n 13p screen.txt | sed -n 's/.*X=\([0-9]*\).*/\1/p')
        [ -n "$x1" ] && [ -n "$y2" ] && [ -n "$x3" ] || fail "no positions in the panel: $(cat screen.txt)"
    }
    walked() {
        local cells=$(($3 - $2))
        [ -n "${ZANDROVIA_VERBOSE:-}" ] && echo "  $1 walked $cells"
        [ "$cells" -ge "$4" ] && [ "$cells" -le "$5" ] || fail "$1 walked $cells ($4..$5)"
    }

    ZANDROVIA_TEST_PADS=2 ZANDROVIA_TEST_PAD_INPUT="$PWD/pads" "$ZANDROVIA" --window --mute --shots . > out.txt 2> err.txt &
    pid=$!
    wid=$(timeout 20 xdotool search --sync --name '^Zandrovia$' | head -1)
    [ -n "$wid" ] || fail "no window appeared: $(cat err.txt)"
    xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
    await "select language" 10
    tap 1 dpleft
    await "Start" 90
    started=no
    for _ in $(seq 10); do  # the menu throws away what came before it
        tap 1 start
        for _ in $(seq 10); do
            screen_text > screen.txt
            grep -qF "STAGE SELECT" screen.txt && { started=yes; break 2; }
            sleep 0.2
        done
    done
    [ $started = yes ] || fail "Start did not start a match"
    tap 2 a
    await "HOW MANY PLAYERS" 10
    tap 1 dpup
    for _ in $(seq 20); do
        screen_text > screen.txt
        sed -n 4p screen.txt | grep -q '^ 3 *$' && break
        sleep 0.1
    done
    tap 1 a
    await "Press any key" 10
    tap 1 a
    await "GO !!" 20
    for _ in $(seq 50); do
        screen_text > screen.txt
        grep -qF "GO !!" screen.txt || break
        sleep 0.1
    done
    sleep 0.3
    positions
    x1from=$x1 y2from=$y2
    pad 1 dpright 1
    pad 2 dpdown 1
    sleep 2
    pad 1 dpright 0
    pad 2 dpdown 0
    sleep 0.5
    positions
    walked "player 1 (pad 1's d-pad)" "$x1from" "$x1" 15 20
    walked "player 2 (pad 2's d-pad)" "$y2from" "$y2" 15 20
    pad attach
    sleep 0.5
    x3from=$x3
    pad 3 dpright 1
    sleep 1
    pad 3 dpright 0
    sleep 0.5
    positions
    walked "player 3 (the pad plugged in)" "$x3from" "$x3" 5 12
    tap 1 start
    await "EXIT" 5
    tap 1 back
    await "Start" 40
    kill -TERM $pid
    wait $pid
    status=$?
    pid=
    [ $status = 143 ] || fail "the game ended with status $status: $(cat err.txt)"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$ZANDROVIA_SOURCE_DIR/data/KORVAX.MAP" "$work/" || fail "no stage file"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" inside "$work" || exit 1
