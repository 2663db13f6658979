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
