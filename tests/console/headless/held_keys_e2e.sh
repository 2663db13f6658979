#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Held keys on virtual time: in a three-player match on Open Field, player 1 holds Right
# along row 2 and player 2 holds X (its Down) down column 99 for 2 seconds. Together,
# both walk; classic, only the key pressed last repeats and the other stops for good.
# Fields: case|options|what the players do|cells player 1 walks: min max|player 2: min max
set -u
bin=${ZANDROVIA:?}
cd "${ZANDROVIA_SOURCE_DIR:?}/data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
start='key 1\nwait Start\nkey Enter\nwait STAGE SELECT\nkey Enter\nwait HOW MANY PLAYERS\nkey Right\nkey Enter\nwait Press any key\nkey Space\nwait GO !!\nrun 1.5\n'

while IFS='|' read -r name opts hold one two; do
    [ -n "$name" ] || continue
    printf "${start}${hold}\nscreen\n" > "$work/held.script"
    eval "\"\$bin\" --headless --script \"\$work/held.script\" $opts" >"$work/out.txt" 2>"$work/err.txt" </dev/null
    status=$?
    # The panel: row 3 holds "X=.. Y=.." of player 1, row 8 that of player 2.
    x1=$(tail -n 26 "$work/out.txt" | sed -n 3p | sed -n 's/.*X=\([0-9]*\).*/\1/p')
    y2=$(tail -n 26 "$work/out.txt" | sed -n 8p | sed -n 's/.*Y=\([0-9]*\).*/\1/p')
    read -r min1 max1 <<<"$one"
    read -r min2 max2 <<<"$two"
    if [ $status -ne 0 ] || [ -z "$x1" ] || [ -z "$y2" ] ||
        [ $((x1 - 2)) -lt "$min1" ] || [ $((x1 - 2)) -gt "$max1" ] ||
        [ $((y2 - 2)) -lt "$min2" ] || [ $((y2 - 2)) -gt "$max2" ]; then
        echo "FAIL: $name: status $status, player 1 walked $((${x1:-2} - 2)) ($one), player 2 $((${y2:-2} - 2)) ($two): $(cat "$work/err.txt")"
        failures=$((failures + 1))
    fi
done <<'TABLE'
together by default||down Right\ndown X\nrun 2|15 18|15 18
together|--keys together|down Right\ndown X\nrun 2|15 18|15 18
together, one let go after 1 s|--keys=together|down Right\ndown X\nrun 1\nup Right\nrun 1|6 7|15 18
classic: the last pressed|--keys classic|down Right\ndown X\nrun 2|1 1|15 18
classic, the other way round|--keys classic|down X\ndown Right\nrun 2|15 18|1 1
classic: the first does not come back|--keys classic|down Right\nrun 1\ndown X\nrun 0.5\nup X\nrun 1|6 7|1 2
slower repeat|--repeat 1000,5|down Right\ndown X\nrun 2|6 7|6 7
TABLE

[ $failures -eq 0 ]
