#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window's pictures put to X directly, read back from the X server under Xvfb: a
# full draw, partial ones (a colour, text, the blink), a palette change, resizes, a
# shrunk picture through SDL's present and back (window-put-check says which step).
set -u
. "$ZANDROVIA_SOURCE_DIR/tests/console/window/xvfb_helpers.sh"
needs_tools Xvfb xvfb-run
[ -r /usr/share/unifont/unifont.hex ] || { echo "skipped: unifont is not installed"; exit 77; }
check="$ZANDROVIA_BUILD_DIR/tests/window-put-check"
[ -x "$check" ] || { echo "skipped: built without libX11"; exit 77; }
# -noreset: the check opens its window twice, and a server resetting after the first
# close may refuse the second.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$check" || fail "the window shows something else"
echo "x11 put e2e: all passed"
