#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Without a terminal and without --headless the game says how to start it and stops.
[ -x "${ZANDROVIA:-}" ] || exit 77
err="$(mktemp)"
trap 'rm -f "$err"' EXIT
"$ZANDROVIA" </dev/null >/dev/null 2>"$err"
status=$?
[ "$status" = 2 ] || { echo "FAIL: exit status $status, not 2"; exit 1; }
[ "$(wc -l <"$err")" = 1 ] || { echo "FAIL: not one line:"; cat "$err"; exit 1; }
grep -q 'terminal' "$err" && grep -q -- '--headless' "$err" || { echo "FAIL: unhelpful: $(cat "$err")"; exit 1; }
echo "no terminal: ok"
