#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Held keys in the real window under Xvfb: a three-player match on Open Field, player 1
# holds Right along row 2 and player 2 holds X (its Down) down column 99, both at once,
# for 2 seconds (xdotool keydown, keyup). Together (the default), both walk at least 15
# cells and at most what the game's own repeat gives (SDL's repeats would give more);
# classic, the key pressed last walks and the other moves the one cell of its press.
# A key held when the window loses the focus counts as let go.
# The screen is read through PrintScreen: picture-text turns the saved picture into text.
set -u
. "$(dirname "$0")/xvfb_helpers.sh"
needs_tools Xvfb xvfb-run xdotool
[ -x "${ZANDROVIA_PICTURE_TEXT:-}" ] || { echo "FAIL: ZANDROVIA_PICTURE_TEXT names no picture-text tool"; exit 1; }

if [ "${1:-}" = inside ]; then
    cd "$2" || exit 1
    pid= wid= shots=0
    trap '[ -n "$pid" ] && kill $pid 2>/dev/null' EXIT

    # The panel: row 3 holds "X=.. Y=.." of player 1, row 8 that of player 2.
    positions() {
        screen_text > screen.txt
        x1=$(sed -n 3p screen.txt | sed -n 's/.*X=\([0-9]*\).*/\1/p')
        y2=$(sed -n 8p screen.txt | sed -n 's/.*Y=\([0-9]*\).*/\1/p')
        [ -n "$x1" ] && [ -n "$y2" ] || fail "no positions in the panel: $(cat screen.txt)"
    }

    # Then, in the same match: player 1 holds Left and after 1 s the window loses the
    # focus (to the root window, the pointer moved off). Held keys count as let go there, so player 1 walks the
    # press and the repeats of that second, not on to the wall 18 cells away.
    focus_lost() {
        positions
        local x0=$x1
        xdotool keydown Left
        sleep 1
        # With the focus on the root window, keys go to the window under the pointer.
        xdotool mousemove 0 0
        xdotool windowfocus "$(xdotool search --maxdepth 0 '' 2>/dev/null | head -1)"
        sleep 1.5
        xdotool keyup Left
        xdotool windowfocus --sync "$wid" || fail "cannot focus the window again"
        sleep 0.5
        positions
        local walked=$((x0 - x1))
        [ -n "${ZANDROVIA_VERBOSE:-}" ] && echo "  the focus lost after 1 s: player 1 walked $walked"
        [ $walked -ge 5 ] && [ $walked -le 9 ] || fail "the focus lost after 1 s: player 1 walked $walked (5 9)"
    }

    # One match: NAME, the game's options, the keys in the order pressed, the cells each
    # player must walk ("min max" for player 1, then for player 2), and what else to do
    # in the match.
    run_match() {
        local name=$1 opts=$2 keys=$3 one=$4 two=$5 after=${6:-}
        : > out.txt
        shots=0
        # shellcheck disable=SC2086
        "$ZANDROVIA" --window --mute --shots . $opts > out.txt 2> err.txt &
        pid=$!
        wid=$(timeout 20 xdotool search --sync --name '^Zandrovia$' | head -1)
        [ -n "$wid" ] || fail "$name: no window appeared: $(cat err.txt)"
        xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
        xdotool key 1
        # The logo and the title take about 17 s; the menu throws away keys that came
        # before it, so Enter is given again until Start has taken it.
        await Start 90
        local started=no
        for _ in $(seq 10); do
            xdotool key Return
            for _ in $(seq 10); do
                screen_text > screen.txt
                grep -qF "STAGE SELECT" screen.txt && { started=yes; break 2; }
                sleep 0.2
            done
        done
        [ $started = yes ] || fail "$name: the menu did not start a match"
        xdotool key Return
        await "HOW MANY PLAYERS" 10
        xdotool key Right
        for _ in $(seq 20); do
            screen_text > screen.txt
            sed -n 4p screen.txt | grep -q '^ 3 *$' && break
            sleep 0.1
        done
        xdotool key Return
        await "Press any key" 10
        xdotool key space
        await "GO !!" 20
        for _ in $(seq 50); do  # the match begins when "GO !!" goes
            screen_text > screen.txt
            grep -qF "GO !!" screen.txt || break
            sleep 0.1
        done
        sleep 0.3
        positions
        local x0=$x1 y0=$y2
        # shellcheck disable=SC2086
        xdotool keydown $keys
        sleep 2
        # shellcheck disable=SC2086
        xdotool keyup $keys
        sleep 0.5  # keys still in the buffer are taken
        positions
        local walked1=$((x1 - x0)) walked2=$((y2 - y0)) min1 max1 min2 max2
        read -r min1 max1 <<<"$one"
        read -r min2 max2 <<<"$two"
        [ -n "${ZANDROVIA_VERBOSE:-}" ] && echo "  $name: player 1 walked $walked1, player 2 $walked2"
        [ $walked1 -ge "$min1" ] && [ $walked1 -le "$max1" ] && [ $walked2 -ge "$min2" ] && [ $walked2 -le "$max2" ] ||
            fail "$name: player 1 walked $walked1 ($one), player 2 $walked2 ($two)"
        [ -n "$after" ] && $after
        kill -TERM $pid
        wait $pid
        local status=$?
        pid=
        [ $status = 143 ] || fail "$name: the game ended with status $status: $(cat err.txt)"
    }

    # Held for 2 s: the press and 17 repeats, give or take what the machine's load does
    # to the moments the game sees the press and the release.
    run_match "together by default" "" "Right x" "15 20" "15 20" focus_lost
    run_match "classic: the last pressed" "--keys classic" "Right x" "1 1" "15 20"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$ZANDROVIA_SOURCE_DIR/data/KORVAX.MAP" "$work/" || fail "no stage file"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" inside "$work" || exit 1
