#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A KORVAX.MAP that is there but cannot be used: the game still says it is not found,
# and one line on stderr says why. Fields: case|how to make the file|reason on stderr.
set -u
bin=${ZANDROVIA:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
printf 'key 1\nwait Start\nkey Enter\nwait KORVAX.MAP not found.\n' > "$work/start.script"
failures=0

# As root every file is readable: the unreadable case runs as nobody where it can.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    if command -v setpriv >/dev/null && setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    else
        as_user=(skip)
    fi
fi

while IFS='|' read -r name make reason; do
    [ -n "$name" ] || continue
    dir="$work/$name"
    mkdir "$dir" && chmod 755 "$dir" && (cd "$dir" && eval "$make")
    run=()
    if [ "$name" = unreadable ]; then
        [ "${as_user[0]:-}" = skip ] && continue
        run=("${as_user[@]}")
    fi
    (cd "$dir" && "${run[@]}" "$bin" --headless --script "$work/start.script") >out.txt 2>err.txt </dev/null
    status=$?
    if [ $status -ne 1 ] || [ "$(wc -l <err.txt)" -ne 1 ] || ! grep -q -- "$reason" err.txt; then
        echo "FAIL: $name: status $status, stderr: $(cat err.txt)"
        failures=$((failures + 1))
    fi
done <<'EOF2'
folder|mkdir KORVAX.MAP|zandrovia: KORVAX.MAP: not a regular file
empty|touch korvax.map|zandrovia: korvax.map: empty
unreadable|echo 1 > KORVAX.MAP && chmod 000 KORVAX.MAP|zandrovia: cannot open KORVAX.MAP: Permission denied
EOF2

[ $failures -eq 0 ]
