#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# zandrovia-server is a program of its own: it carries none of the game, the terminal or
# SDL2, reads only the server's options, and runs its rooms with a zandrovia it can find.
[ -x "${ZANDROVIA:-}" ] || { echo "ZANDROVIA does not name the binary"; exit 77; }
SERVER=${ZANDROVIA_SERVER:-$(dirname "$ZANDROVIA")/zandrovia-server}
[ -x "$SERVER" ] || { echo "FAIL: no server program at $SERVER"; exit 1; }
command -v ldd >/dev/null && command -v nm >/dev/null || { echo "skipped: no ldd or nm"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

ldd "$SERVER" >"$WORK/ldd" || fail "ldd cannot read $SERVER"
grep -q 'libc\.so' "$WORK/ldd" || fail "ldd lists no libc: $(cat "$WORK/ldd")"
! grep -Ei 'libSDL2|libtinfo|libncurses' "$WORK/ldd" || fail "zandrovia-server loads a display library"

# Symbols of the game and of the backends that show it; runServer must be there, or
# the binary has no symbols to look at.
nm -C "$SERVER" >"$WORK/nm" || fail "nm cannot read $SERVER"
grep -q 'zandrovia::runServer()' "$WORK/nm" || fail "no symbols in $SERVER"
for symbol in 'zandrovia::runMainLoop()' 'zandrovia::terminalBackend' 'zandrovia::windowBackend' \
              'zandrovia::headlessBackend' 'zandrovia::runClient()'; do
    ! grep -qF "$symbol" "$WORK/nm" || fail "zandrovia-server links $symbol"
done

# The command line: the server's own options, and one line for each fault.
"$SERVER" --help >"$WORK/help" || fail "--help ended with status $?"
for option in --serve --cert --key --web --max-rooms --max-clients --timeout --linger --record --computer --level --game; do
    grep -q -- "  $option " "$WORK/help" || fail "--help names no $option"
done
! grep -qE -- '--(window|headless|join|room) ' "$WORK/help" || fail "--help names an option of the game"
while IFS='|' read -r args message; do
    status=0
    # shellcheck disable=SC2086
    "$SERVER" $args >"$WORK/out" 2>"$WORK/err" </dev/null || status=$?
    [ "$status" -eq 2 ] || fail "zandrovia-server $args: status $status, not 2"
    grep -qF -- "$message" "$WORK/err" || fail "zandrovia-server $args said: $(cat "$WORK/err")"
    [ "$(wc -l <"$WORK/err")" -eq 1 ] || fail "zandrovia-server $args: more than one line"
done <<'CASES'
|needs --serve
--serve 0 --window|unknown option '--window'
--serve 0 --room 3|unknown option '--room'
--serve 0 --computer 1|player 1 is a person
--serve 0 --game /nonexistent/zandrovia|cannot run rooms with /nonexistent/zandrovia: No such file
CASES
exit 0
