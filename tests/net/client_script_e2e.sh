#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The headless client reads its script with the headless runner's reader before it
# connects: a fault stops it with status 2 and the reader's one line, held keys are
# checked as the local runner checks them, and png is refused, since no picture is drawn
# here. Nothing listens on the address: a script read after connecting would
# end with status 1 on the connection instead.
[ -x "${ZANDROVIA:-}" ] || { echo "ZANDROVIA does not name the binary"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
while IFS='|' read -r pattern bytes; do
    printf "$bytes" > bad.script
    status=0
    "$ZANDROVIA" --join ws://127.0.0.1:1/new --headless --script bad.script >out.txt 2>err.txt </dev/null || status=$?
    if [ "$status" -ne 2 ] || [ -s out.txt ] || [ "$(wc -l <err.txt)" -ne 1 ] || ! grep -q -- "$pattern" err.txt; then
        fail "script $(cat -v bad.script) gave status $status, stderr: $(head -c 300 err.txt | cat -v)"
    fi
done <<'CASES'
bad.script:3: down Up: the key is held already|key 1\ndown Up\ndown Up\n
bad.script:1: up Up: the key is not held|up Up\n
bad.script:3: png is not for the online client|wait x\n\npng shot.png\n
bad.script:1: key needs a printable character or a key name, not 'NoSuchKey'|key NoSuchKey\n
bad.script:1: run needs a number of seconds from 0 to 10000000|run soon\n
bad.script:2: unknown command 'kez'|# comment\nkez 1\n
CASES
status=0
"$ZANDROVIA" --join ws://127.0.0.1:1/new --headless --script missing.script 2>err.txt || status=$?
[ "$status" -eq 2 ] && grep -q "cannot read the script 'missing.script'" err.txt || fail "a missing script: $status $(cat err.txt)"
