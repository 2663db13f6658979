#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# zandrovia-stage pack on stages that check accepts and refuses, with and without --force:
# a refused stage is written only when forced, and never without a word on stderr.
set -euo pipefail
tool="$ZANDROVIA_BUILD_DIR/zandrovia-stage"
good="$ZANDROVIA_SOURCE_DIR/data/stages/01_open_field.grid"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The title line, then row 1 and the last row hold the border; the start cells lie inside.
cp "$good" "$work/good.grid"
awk 'NR == 2 { $0 = "F" substr($0, 2) } { print }' "$good" > "$work/open_border.grid"
# Every cell but the border turned to wall: no start cell is floor.
walls=$(printf '1%.0s' $(seq 100))
awk -v walls="$walls" 'NR > 2 && NR < 71 { $0 = walls } { print }' "$good" > "$work/walled_in.grid"

cases=(  # grid  --force?  status  written?  what stderr says (-: nothing)
    "good         no  0 yes -"
    "good         yes 0 yes -"
    "open_border  no  1 no  border is not closed"
    "open_border  yes 0 yes border is not closed"
    "walled_in    no  1 no  start cell"
    "walled_in    yes 0 yes start cell"
)
for row in "${cases[@]}"; do
    read -r grid force status written pattern <<< "$row"
    args=()
    [ "$force" = yes ] && args+=(--force)
    set +e
    "$tool" pack "${args[@]}" "$work/$grid.grid" > "$work/out.map" 2> "$work/err.txt"
    got=$?
    set -e
    name="pack $grid (--force $force)"
    [ "$got" -eq "$status" ] || fail "$name: status $got, not $status: $(cat "$work/err.txt")"
    if [ "$written" = yes ]; then [ -s "$work/out.map" ] || fail "$name: nothing written"
    else [ ! -s "$work/out.map" ] || fail "$name: a refused file was written"; fi
    if [ "$pattern" = - ]; then [ ! -s "$work/err.txt" ] || fail "$name: a word on stderr: $(cat "$work/err.txt")"
    else grep -q "$pattern" "$work/err.txt" || fail "$name: stderr does not say '$pattern': $(cat "$work/err.txt")"; fi
done
echo "stage pack: ${#cases[@]} cases"
