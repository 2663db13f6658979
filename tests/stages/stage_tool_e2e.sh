#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The stage tool on the bundled stages: they pass the check cleanly, the grids pack to
# exactly data/KORVAX.MAP, and unpacking every stage and packing again gives it back.
set -euo pipefail
tool="$ZANDROVIA_BUILD_DIR/zandrovia-stage"
data="$ZANDROVIA_SOURCE_DIR/data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$tool" check "$data/KORVAX.MAP" > "$work/check.txt" || fail "check of the bundled file: $(cat "$work/check.txt")"
grep -q "0 errors, 0 warnings" "$work/check.txt" || fail "bundled file not clean: $(cat "$work/check.txt")"
stages=$(grep -c '^stage ' "$work/check.txt")
[ "$stages" -ge 8 ] || fail "only $stages stages"

"$tool" pack "$data"/stages/*.grid > "$work/packed.map"
cmp -s "$work/packed.map" "$data/KORVAX.MAP" || fail "the grids do not pack to data/KORVAX.MAP; repack them"

grids=()
for n in $(seq 1 "$stages"); do
    "$tool" unpack "$data/KORVAX.MAP" "$n" > "$work/$n.grid"
    [ "$(wc -l < "$work/$n.grid")" -eq 71 ] || fail "unpack $n: not a title and 70 rows"
    grids+=("$work/$n.grid")
done
"$tool" pack "${grids[@]}" > "$work/again.map"
cmp -s "$work/again.map" "$data/KORVAX.MAP" || fail "unpack then pack changed the file"

"$tool" show "$data/KORVAX.MAP" 1 > "$work/show.txt"
[ "$(wc -l < "$work/show.txt")" -eq 71 ] || fail "show: not a heading and 70 rows"
grep -q $'\x1b\\[34;40m' "$work/show.txt" || fail "show: walls not in blue on black"

# Line feeds alone make one long line: the tool warns, and the announced stages are missing.
tr -d '\r' < "$data/KORVAX.MAP" > "$work/lf.map"
if "$tool" check "$work/lf.map" > "$work/lf.txt"; then fail "LF-only file passed the check"; fi
grep -q "warning: .*line feeds without a carriage return" "$work/lf.txt" || fail "no LF warning: $(cat "$work/lf.txt")"

# A title that would retitle the window and clear the screen reaches the terminal as
# glyphs only, and unpack then pack still gives back the same bytes.
{ printf '1\r\n\033]0;owned\007\033[2J\r\n'; sed -n 3p "$data/KORVAX.MAP"; } > "$work/hostile.map"
sed -n 3p "$data/KORVAX.MAP" | grep -q '^1\{100\}' || fail "stage 1 of the bundled file does not start where this test expects"
"$tool" show "$work/hostile.map" 1 > "$work/hostile_show.txt"
sed 's/\x1b\[[0-9;]*m//g' "$work/hostile_show.txt" > "$work/hostile_plain.txt"  # the tool's own colours aside
LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$work/hostile_plain.txt" && fail "show passed control codes through"
"$tool" unpack "$work/hostile.map" 1 > "$work/hostile.grid"
LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$work/hostile.grid" && fail "unpack passed control codes through"
grep -q '←\]0;owned•←\[2J' "$work/hostile.grid" || fail "unpack: the title's codes are not shown as glyphs: $(head -1 "$work/hostile.grid")"
"$tool" pack "$work/hostile.grid" > "$work/hostile_again.map"
cmp -s "$work/hostile.map" "$work/hostile_again.map" ||
    fail "unpack then pack changed a title with control codes"

set +e
"$tool" unpack "$data/KORVAX.MAP" 99 > /dev/null 2>&1; [ $? -eq 2 ] || fail "unpack of a stage the file lacks"
printf 'Short\n%099d\n' 1 > "$work/bad.grid"  # a row of 99
"$tool" pack "$work/bad.grid" > /dev/null 2>&1; [ $? -eq 2 ] || fail "pack of a broken grid"
echo "stage tool: $stages stages checked, packed and round-tripped"
