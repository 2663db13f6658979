#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A run recorded in a real terminal and played back: played in tmux through the menu to
# a two-player match on stage 2, a step, the exit prompt, on again, the prompt again and
# Ctrl+C there. Played back headless it must end on the screen the pane showed last and
# with the fingerprint the recording ends with; played back in the terminal the pane
# must show the same screens at the same moments, no sooner than they came in the
# recorded run, and end by itself; Esc ends a replay at once. A run whose terminal goes
# away, or that is killed, still leaves a recording that plays back.
. "$(dirname "$0")/tmux_helpers.sh"
export LC_ALL=C.UTF-8   # the pane's rows are cut by character, not by byte

DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../../.." && pwd)}/data"
[ -f "$DATA/KORVAX.MAP" ] || fail "no KORVAX.MAP in $DATA"

# The moments compared: a pattern each, waited for, then the pane a moment later.
MOMENTS=('STAGE SELECT' 'HOW MANY PLAYERS' 'P r e s s   a n y   k e y' 'E X I T \?   \[ Y / N \]')
sample() {  # sample N FILE: waits for moment N and keeps the pane in FILE
    wait_for "${MOMENTS[$1]}" 40
    sleep 0.2
    pane > "$2"
}
# While recording, the next key comes well after the sample, so that a replay's sample,
# taken as late after the moment, falls before it too.
sample_recorded() { sample "$@"; sleep 0.8; }
# The time in milliseconds since the pane's command began is echoed with its status.
run_timed() { type_line clear; wait_for '^\$ *$'; type_line "stty -g > before; cd '$DATA'; t0=\$(date +%s%N); $* ; status=\$?; cd '$WORK'; stty -g > after; echo \"exit=\$status ms=\$(( (\$(date +%s%N) - t0) / 1000000 ))\""; }
elapsed() { pane | sed -n 's/^exit=[0-9]* ms=\([0-9]*\)$/\1/p' | tail -n 1; }

start_pane 100 30
run_timed "COLORTERM=truecolor '$ZANDROVIA' --record '$WORK/run.rec'"
wait_for '1 = English'
keys 1
wait_for "Gotta blast 'em all" 40
sleep 0.3
keys Enter                      # Start
sample_recorded 0 "$WORK/recorded.0"
keys Right
sleep 0.2
keys Enter                      # stage 2
sample_recorded 1 "$WORK/recorded.1"
keys Enter                      # 2 players
sample_recorded 2 "$WORK/recorded.2"
keys Space
wait_for '☺' 15
sleep 0.5
keys Right
sleep 0.5
keys Escape
sample_recorded 3 "$WORK/recorded.3"
keys n
sleep 1
keys Escape
wait_for "${MOMENTS[3]}"
sleep 0.4
pane > "$WORK/recorded.last"
keys C-c
wait_for '^exit=130 ms='
recorded_ms=$(elapsed)
modes_restored

rec="$WORK/run.rec"
end_line=$(tail -n 1 "$rec")
[[ $end_line =~ ^[0-9]+\ [0-9.]+\ end\ stop\ 130\ [0-9]+\ ([0-9a-f]{16})$ ]] || fail "the recording does not end with the stop: $end_line"
fingerprint=${BASH_REMATCH[1]}
grep -q ' key Right$' "$rec" || fail "the step to the right is not in the recording"

# Headless: the final screen is the one the pane showed last, the state the recorded one.
(cd "$DATA" && "$ZANDROVIA" --headless --replay "$rec" --to-end > "$WORK/to_end.txt" 2> "$WORK/to_end.err") ||
    fail "headless replay: $(cat "$WORK/to_end.err")"
[ "$(tail -n 1 "$WORK/to_end.txt")" = "fingerprint $fingerprint" ] ||
    fail "headless replay ends with $(tail -n 1 "$WORK/to_end.txt"), recorded $fingerprint"
# The 80 x 25 area starts at column 11 and row 3 of the pane; the match's 40 columns take two each.
for row in $(seq 1 25); do
    shown=$(sed -n "$((row + 2))p" "$WORK/recorded.last")
    model=""
    for ((i = 10; i < ${#shown}; i += 2)); do model+="${shown:i:1}"; done
    modelled=$(sed -n "${row}p" "$WORK/to_end.txt")
    [ "${model%"${model##*[! ]}"}" = "${modelled%"${modelled##*[! ]}"}" ] ||
        fail "row $row: the pane showed '$model', the headless replay ends on '$modelled'"
done

# In the terminal: the same screens, not before their time, and the end by itself.
run_timed "COLORTERM=truecolor '$ZANDROVIA' --replay '$rec'"
for n in 0 1 2 3; do
    sample $n "$WORK/replayed.$n"
    cmp -s "$WORK/recorded.$n" "$WORK/replayed.$n" ||
        fail "moment '${MOMENTS[$n]}' differs: $(diff "$WORK/recorded.$n" "$WORK/replayed.$n" | head -n 6)"
done
wait_for '^exit=0 ms=' 60
replayed_ms=$(elapsed)
modes_restored
[ "$replayed_ms" -ge $((recorded_ms - 1500)) ] || fail "the replay took $replayed_ms ms, the run $recorded_ms ms"
[ "$replayed_ms" -le $((recorded_ms * 2 + 10000)) ] || fail "the replay took $replayed_ms ms, the run $recorded_ms ms"

# Esc ends a replay; other keys do nothing to it.
run_timed "'$ZANDROVIA' --replay '$rec'"
wait_for "Gotta blast 'em all" 40
keys Up                         # would be Exit in a live run
sleep 0.2
keys Enter
sleep 0.5
pane | grep -q '^exit=' && fail "keys pressed during a replay reached the game"
keys Escape
wait_for '^exit=0 ms=' 5
modes_restored
# A terminal that goes away (its pane killed) or a kill that gives the program no chance
# to close leave a recording that is whole up to its last event and plays back.
for how in pane KILL; do
    type_line clear
    type_line "cd '$DATA'; '$ZANDROVIA' --record '$WORK/$how.rec'"
    wait_for '1 = English'
    keys 1
    sleep 2
    if [ $how = pane ]; then
        tmux -L "$SOCKET" kill-pane -t t
        sleep 1
        start_pane 100 30
    else
        kill -KILL "$(game_pid)"
        sleep 0.5
    fi
    grep -q ' key 1$' "$WORK/$how.rec" || fail "$how: the recording lost its key: $(tail -n 3 "$WORK/$how.rec")"
    (cd "$DATA" && "$ZANDROVIA" --headless --replay "$WORK/$how.rec" --to-end > "$WORK/$how.txt" 2> "$WORK/$how.err") ||
        fail "$how: the recording does not play back: $(cat "$WORK/$how.err")"
    grep -q '^fingerprint [0-9a-f]\{16\}$' "$WORK/$how.txt" || fail "$how: no fingerprint at the end of its replay"
done
echo "replay: ok (run ${recorded_ms} ms, replay ${replayed_ms} ms)"
