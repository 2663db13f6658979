#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Steering a replay in a real terminal: a paused replay shows the same screen two seconds
# later and says so in the terminal's title; at 4 times the speed the menus' recording
# (25.5 s) ends by itself in about a quarter of its time; with no key pressed it takes
# its own time (the suite's headless checks play every recording as before).
. "$(dirname "$0")/tmux_helpers.sh"
export LC_ALL=C.UTF-8

SOURCE="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../../.." && pwd)}"
DATA="$SOURCE/data"
REC="$SOURCE/tests/replays/menus.rec"
run_timed() { type_line clear; wait_for '^\$ *$'; type_line "cd '$DATA'; t0=\$(date +%s%N); $* ; status=\$?; cd '$WORK'; echo \"exit=\$status ms=\$(( (\$(date +%s%N) - t0) / 1000000 ))\""; }
elapsed() { pane | sed -n 's/^exit=[0-9]* ms=\([0-9]*\)$/\1/p' | tail -n 1; }
title() { pane_flag pane_title; }

start_pane 100 30
recorded_ms=$(awk '$3 == "end" { printf "%d", $2 * 1000 }' "$REC")

run_timed "'$ZANDROVIA' --replay '$REC'"
sleep 3
keys Space
sleep 0.3
pane > "$WORK/paused.1"
sleep 2
pane > "$WORK/paused.2"
cmp -s "$WORK/paused.1" "$WORK/paused.2" || fail "the paused replay moved on: $(diff "$WORK/paused.1" "$WORK/paused.2" | head -5)"
case "$(title)" in *'REPLAY paused x1'*) ;; *) fail "the title while paused is '$(title)'" ;; esac
keys Escape
wait_for '^exit=0 ms=' 10

run_timed "'$ZANDROVIA' --replay '$REC'"
sleep 0.3
keys + +
sleep 0.5
case "$(title)" in *'REPLAY x4'*) ;; *) fail "the title at 4 times the speed is '$(title)'" ;; esac
wait_for '^exit=0 ms=' 30
fast_ms=$(elapsed)
[ "$fast_ms" -lt $(( recorded_ms / 4 + 3000 )) ] && [ "$fast_ms" -gt $(( recorded_ms / 4 - 1000 )) ] ||
    fail "at 4 times the speed the replay took $fast_ms ms, the run $recorded_ms ms"
echo "  the run $recorded_ms ms, its replay at 4 times the speed $fast_ms ms"
