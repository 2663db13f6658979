# SPDX-License-Identifier: GPL-2.0-or-later
# Shared by the window's tests under Xvfb: skips (exit 77) without the X tools named,
# and the same SDL set-up for every test: software rendering, no sound, no caller's
# video driver, and the suppressions of SDL's own leaks.
# needs_tools TOOL...: skip unless every tool is installed.
needs_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
}
fail() { echo "FAIL: $*"; exit 1; }
export LSAN_OPTIONS="suppressions=$ZANDROVIA_SOURCE_DIR/tests/console/window/sdl_lsan.supp"
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER WAYLAND_DISPLAY

# The screen as text: PrintScreen, then the picture it saved, which is gone again after.
# Needs $pid (the game), out.txt and err.txt (its output) and a count in $shots.
screen_text() {
    xdotool key Print
    shots=$((shots + 1))
    for _ in $(seq 100); do
        [ "$(grep -c 'screen saved as' out.txt)" -ge $shots ] && break
        kill -0 $pid 2>/dev/null || fail "the game ended: $(cat err.txt)"
        sleep 0.05
    done
    local picture
    picture=$(sed -n 's/^zandrovia: screen saved as //p' out.txt | sed -n ${shots}p)
    [ -n "$picture" ] || fail "PrintScreen saved no picture"
    "$ZANDROVIA_PICTURE_TEXT" "$picture" || fail "cannot read $picture"
    rm -f "$picture"
}
# Waits up to SECONDS for a screen that shows TEXT.
await() {
    local text=$1 seconds=$2 start=$SECONDS
    while [ $((SECONDS - start)) -lt "$seconds" ]; do
        screen_text > screen.txt
        grep -qF "$text" screen.txt && return 0
        sleep 0.2
    done
    fail "no screen showed '$text' within $seconds s; the last: $(cat screen.txt)"
}
