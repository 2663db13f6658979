#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window client under Xvfb: the room's address first on stderr and in the window's
# title, and a key typed in the window reaching the room, as a watcher sees.
set -u
for tool in Xvfb xvfb-run xdotool evilwm; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -r /usr/share/unifont/unifont.hex ] || { echo "skipped: unifont is not installed"; exit 77; }
[ "${1:-}" = inside ] || exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" inside

export LSAN_OPTIONS="suppressions=$ZANDROVIA_SOURCE_DIR/tests/console/window/sdl_lsan.supp"
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
. "$(dirname "$0")/net_helpers.sh"
DATA="$ZANDROVIA_SOURCE_DIR/data"

evilwm -fn fixed >/dev/null 2>&1 &
CHILDREN+=($!)
start_server "$DATA"
"$ZANDROVIA" --join "$SERVER/new" --window 2>"$WORK/window.err" &
CHILDREN+=($!)
wid=$(timeout 20 xdotool search --sync --name '^Zandrovia ws://' | head -1)
[ -n "$wid" ] || fail "no window titled with the room's address"
ROOM=$(room_of window)
[ "$(xdotool getwindowname "$wid")" = "Zandrovia $ROOM (player 1)" ] || fail "the title is '$(xdotool getwindowname "$wid")'"

client watcher "$ROOM?watch" "$(printf '%s\n' 'wait 1 = English' "wait Gotta blast 'em all")"
wait_line "$WORK/server.err" 'as a watcher'
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus --sync "$wid"
xdotool key 1
finish watcher 0
stop_server
