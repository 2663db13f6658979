#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window keeps the final screen when the program ends by itself: started where there
# is no KORVAX.MAP, Start shows "KORVAX.MAP not found." and the window stays, showing
# exactly the headless picture of that screen, until a key ends the program (status 1).
set -u
. "$(dirname "$0")/xvfb_helpers.sh"
needs_tools Xvfb xvfb-run xdotool xwd
[ -r /usr/share/unifont/unifont.hex ] || { echo "skipped: unifont is not installed"; exit 77; }
[ -x "${ZANDROVIA_WINDOW_SHOT:-}" ] || { echo "FAIL: ZANDROVIA_WINDOW_SHOT names no window-shot tool"; exit 1; }

if [ "${1:-}" = inside ]; then
    cd "$2" || exit 1
    "$ZANDROVIA" --window --mute > out.txt 2> err.txt &
    pid=$!
    trap 'kill $pid 2>/dev/null' EXIT
    wid=$(timeout 20 xdotool search --sync --name '^Zandrovia$' | head -1)
    [ -n "$wid" ] || { cat err.txt; fail "no window appeared"; }
    xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
    # One of a few shots (the cursor blinks) is the final picture. Given time enough to
    # catch a visible-cursor phase on a loaded machine: another key at the final screen
    # would end the program before its picture was seen.
    shows_final() {  # shows_final [SHOTS]
        for _ in $(seq "${1:-6}"); do
            xwd -silent -id "$wid" > shot.xwd 2>/dev/null &&
                "$ZANDROVIA_WINDOW_SHOT" shot.xwd final.png 000000 > /dev/null && return 0
            sleep 0.1
        done
        return 1
    }
    xdotool key 1
    # Keys before the menu are thrown away: Enter until the menu takes it as Start.
    sleep 12
    held=no
    for _ in $(seq 30); do
        kill -0 $pid 2>/dev/null || fail "the program ended with the final screen unseen: $(cat err.txt)"
        xdotool key Return
        shows_final 25 && { held=yes; break; }
    done
    [ $held = yes ] || fail "the window never showed the final screen"
    sleep 2
    kill -0 $pid 2>/dev/null || fail "the window did not keep the final screen"
    shows_final || fail "the kept window no longer shows the final screen"
    xdotool key space
    for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && fail "a key did not end the program"
    wait $pid
    status=$?
    [ $status = 1 ] || { cat err.txt; fail "status $status, not 1"; }
    trap - EXIT
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
printf 'key 1\nwait Start\nrun 0.1\nkey Enter\nrun 2\npng final.png\n' > final.script
"$ZANDROVIA" --headless --script final.script > /dev/null
[ -s final.png ] || fail "no headless picture of the final screen"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" inside "$work" || exit 1
