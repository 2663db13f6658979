# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the page's end-to-end tests: sets `web` to the built page and skips (77)
# where node, chromium or the page itself is missing.
web=${ZANDROVIA_WEB_DIR:-$ZANDROVIA_SOURCE_DIR/build/web}
for tool in node chromium; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$web/index.html" ] && [ -f "$web/zandrovia.wasm" ] || { echo "skipped: no page in $web (./build.sh web)"; exit 77; }
