#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A run recorded in the window under Xvfb: the language chosen, a few seconds of the
# logo, then the window closed through the window manager. Played back headless it must
# end with the recorded fingerprint; played back in the window it must take as long as
# the run and end by itself in the recorded state (status 0); Esc ends a window replay.
set -u
for tool in Xvfb xvfb-run xdotool evilwm; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -r /usr/share/unifont/unifont.hex ] || { echo "skipped: unifont is not installed"; exit 77; }
DATA="${ZANDROVIA_SOURCE_DIR:?}/data"
fail() { echo "FAIL: $*"; exit 1; }

if [ "${1:-}" = inside ]; then
    work=$2
    cd "$DATA" || exit 1
    export LSAN_OPTIONS="suppressions=$ZANDROVIA_SOURCE_DIR/tests/console/window/sdl_lsan.supp"
    export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy
    unset SDL_VIDEODRIVER WAYLAND_DISPLAY
    evilwm -fn fixed > /dev/null 2>&1 &
    wm=$!
    game=
    trap 'kill $wm $game 2>/dev/null' EXIT
    sleep 0.3
    ms() { echo $(( $(date +%s%N) / 1000000 )); }
    # start ARGS...: the game in a window, focused; its pid in $game, its window in $wid.
    start() {
        "$ZANDROVIA" --window --mute "$@" > "$work/out.txt" 2> "$work/err.txt" &
        game=$!
        started=$(ms)
        wid=$(timeout 20 xdotool search --sync --name '^Zandrovia$' | head -1)
        [ -n "$wid" ] || { kill $game; cat "$work/err.txt"; fail "no window appeared"; }
        xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
    }
    finish() {  # finish STATUS SECONDS: the game must end within SECONDS with STATUS
        for _ in $(seq $(( $2 * 10 ))); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
        kill -0 $game 2>/dev/null && { kill $game; fail "the game did not end within $2 s"; }
        wait $game
        local status=$?
        game=
        took=$(( $(ms) - started ))
        [ $status = "$1" ] || { cat "$work/err.txt"; fail "the game ended with status $status, not $1"; }
    }

    start --record "$work/window.rec"
    sleep 1
    xdotool key 1
    sleep 3
    xdotool key ctrl+alt+Escape     # evilwm asks the window to close
    finish 0 10
    recorded=$took
    end_line=$(tail -n 1 "$work/window.rec")
    [[ $end_line =~ ^[0-9]+\ [0-9.]+\ end\ stop\ 0\ [0-9]+\ ([0-9a-f]{16})$ ]] || fail "the recording ends with '$end_line'"
    fingerprint=${BASH_REMATCH[1]}
    grep -q ' key 1$' "$work/window.rec" || fail "the language key is not in the recording"

    "$ZANDROVIA" --headless --replay "$work/window.rec" --to-end > "$work/to_end.txt" 2> "$work/err.txt" ||
        fail "headless replay: $(cat "$work/err.txt")"
    [ "$(tail -n 1 "$work/to_end.txt")" = "fingerprint $fingerprint" ] ||
        fail "headless replay ends with $(tail -n 1 "$work/to_end.txt"), recorded $fingerprint"

    start --replay "$work/window.rec"
    finish 0 30
    [ $took -ge $((recorded - 1500)) ] || fail "the window replay took $took ms, the run $recorded ms"
    echo "  window run $recorded ms, its replay $took ms"

    start --replay "$work/window.rec"
    sleep 2     # a window closed within a second of opening can meet an X error of its own
    xdotool key Escape
    finish 0 3
    [ $took -lt $((recorded - 1000)) ] || fail "Esc did not end the replay: it took $took ms, the run $recorded ms"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" inside "$work" || exit 1
