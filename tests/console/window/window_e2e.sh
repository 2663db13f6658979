#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The real binary in a window under Xvfb, with a small window manager for full screen:
# screenshots of the window from the X server against what it must show for the headless
# png picture of the same screen (several window sizes, full screen and back, 8-dot and
# 9-dot), PrintScreen against the headless picture, a key reaching the game, and the
# one-line refusals without a display or a font.
set -u
. "$(dirname "$0")/xvfb_helpers.sh"
needs_tools Xvfb xvfb-run xdotool xwd evilwm
[ -r /usr/share/unifont/unifont.hex ] || { echo "skipped: unifont is not installed"; exit 77; }
[ -x "${ZANDROVIA_WINDOW_SHOT:-}" ] || { echo "FAIL: ZANDROVIA_WINDOW_SHOT names no window-shot tool"; exit 1; }

if [ "${1:-}" = inside ]; then
    cd "$2" || exit 1
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cd "$work" || exit 1
fi
if [ "${1:-}" = inside ]; then
    # A window manager carries out the full-screen request; "fixed" is the X server's own font.
    evilwm -fn fixed > /dev/null 2>&1 &
    wm=$!
    game=
    trap 'kill $wm $game 2>/dev/null' EXIT   # a failed check leaves nothing running
    sleep 0.3
    screen=$(xdotool getdisplaygeometry | tr ' ' x)

    geometry() { xdotool getwindowgeometry "$1" | sed -n 's/^ *Geometry: //p'; }
    # Waits until the window has the size SIZE (WxH).
    await_size() {
        for _ in $(seq 50); do [ "$(geometry "$1")" = "$2" ] && return 0; sleep 0.1; done
        fail "the window is $(geometry "$1"), not $2"
    }
    # A screenshot of the window must be, pixel for pixel, the picture PICTURE fitted as
    # the window fits it, on a black border (palette register 0 of the first screen). The
    # window blinks the cursor every quarter second and the picture has it shown, so a
    # few shots are taken until one falls in that phase; the last mismatch is reported.
    shot_matches() {
        local wid=$1 picture=$2 result
        for _ in $(seq 12); do
            sleep 0.1
            xwd -silent -id "$wid" > shot.xwd || fail "xwd cannot read the window"
            result=$("$ZANDROVIA_WINDOW_SHOT" shot.xwd "$picture" 000000) && { echo "    shot $result"; return 0; }
        done
        fail "the window shows something else: $result"
    }

    # One window run: the first screen in screenshots and through PrintScreen, then "2"
    # chooses the language. The 8-dot run goes through several sizes and full screen,
    # then waits out the logo and the title (about 17 s) and leaves by Exit in the menu,
    # which shows that keys reach the game; the 9-dot run is stopped by SIGTERM.
    run_window() {
        local folder=$1 picture=$2; shift 2
        mkdir -p "$folder" && cd "$folder" || exit 1
        "$ZANDROVIA" --window --shots . "$@" > out.txt 2> err.txt &
        local pid=$!
        game=$pid
        local wid
        wid=$(timeout 20 xdotool search --sync --name '^Zandrovia$' | head -1)
        [ -n "$wid" ] || { kill $pid; cat err.txt; fail "no window appeared"; }
        xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
        xdotool key Print
        for _ in $(seq 100); do ls zandrovia-*.png >/dev/null 2>&1 && break; sleep 0.1; done
        ls zandrovia-*.png >/dev/null 2>&1 || { kill $pid; cat err.txt; fail "PrintScreen saved no picture"; }
        sleep 0.2   # let the writer finish before the game ends

        echo "  $folder: $(geometry "$wid") as opened"
        shot_matches "$wid" "$picture"
        # Whole lines of 1 (bordered all round), shrunk below 1:1, whole lines of 2.
        xdotool windowmove "$wid" 0 0
        local sizes="1000x700 1200x1000"
        [ "$folder" = eight ] && sizes="1000x700 640x360 1200x1000"
        for size in $sizes; do
            xdotool windowsize "$wid" ${size%x*} ${size#*x}
            await_size "$wid" "$size"
            echo "  $folder: resized to $size"
            shot_matches "$wid" "$picture"
        done
        if [ "$folder" = eight ]; then
            xdotool windowfocus --sync "$wid"
            xdotool key alt+Return
            await_size "$wid" "$screen"
            echo "  $folder: Alt+Enter, full screen $screen"
            shot_matches "$wid" "$picture"
            xdotool key alt+Return
            await_size "$wid" 1200x1000
            echo "  $folder: Alt+Enter, back to 1200x1000"
            shot_matches "$wid" "$picture"
        fi

        xdotool windowfocus --sync "$wid"
        xdotool key 2
        local status expected=0
        if [ "$folder" = eight ]; then
            # The logo and the title take about 17 s (longer on a loaded machine), and
            # the menu throws away the keys pressed before it: once it is on the screen,
            # Up (from Start round to Exit) and Enter.
            local shots
            shots=$(grep -c 'screen saved as' out.txt)
            await "Gotta blast 'em all" 90
            sleep 0.3
            xdotool key Up
            sleep 0.3
            xdotool key Return
        else
            sleep 1
            kill -TERM $pid
            expected=143
        fi
        for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
        kill -0 $pid 2>/dev/null && { kill $pid; fail "the game did not end (keys: 2, then Up and Enter on Exit)"; }
        wait $pid; status=$?
        [ $status = $expected ] || { cat err.txt; fail "window run ended with status $status, not $expected"; }
        game=
        grep -q "screen saved as zandrovia-" out.txt || fail "no message about the saved picture"
        cd ..
    }
    run_window eight "$2/first8.png"
    run_window nine "$2/first9.png" --nine-dot
    exit 0
fi

printf 'wait 2 = Español\npng first.png\n' > first.script
"$ZANDROVIA" --headless --script first.script > /dev/null && mv first.png first8.png || fail "headless png"
"$ZANDROVIA" --headless --nine-dot --script first.script > /dev/null && mv first.png first9.png || fail "headless 9-dot png"

xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" inside "$work" || exit 1

cmp -s eight/zandrovia-*.png first8.png || fail "the 8-dot PrintScreen picture differs from the headless one"
cmp -s nine/zandrovia-*.png first9.png || fail "the 9-dot PrintScreen picture differs from the headless one"
cmp -s first8.png first9.png && fail "the 9-dot picture is the 8-dot one"

# No display: one line, status 2.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$ZANDROVIA" --window > /dev/null 2> nodisplay.txt
status=$?
[ $status = 2 ] || fail "without a display the status is $status"
[ "$(wc -l < nodisplay.txt)" = 1 ] || { cat nodisplay.txt; fail "without a display the message is not one line"; }
grep -q "no display" nodisplay.txt || fail "the message does not say there is no display"

# No font: a clear error, from the window and from the png command.
ZANDROVIA_FONT=/nonexistent/unifont.hex "$ZANDROVIA" --window > /dev/null 2> nofont.txt
status=$?
[ $status = 2 ] || fail "without the font the window's status is $status"
grep -q "cannot read the font /nonexistent/unifont.hex" nofont.txt || { cat nofont.txt; fail "no clear font error"; }
ZANDROVIA_FONT=/nonexistent/unifont.hex "$ZANDROVIA" --headless --script first.script > /dev/null 2> nofont.txt
[ $? != 0 ] || fail "the png command succeeded without a font"
grep -q "cannot read the font" nofont.txt || fail "no clear font error from png"
echo "window e2e: all passed"
