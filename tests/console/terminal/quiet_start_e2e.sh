#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A quiet start: with sound asked for (no --mute, the sound library left to find a
# device), nothing the sound libraries say reaches the terminal. On a machine without
# a sound card ALSA used to print eight lines of complaints over the first screen.
# The game then plays on in silence. Its stderr is kept in a file once, and left on
# the pane once, sampled all along.
. "$(dirname "$0")/tmux_helpers.sh"

start_pane 100 30
( while :; do pane >> "$WORK/samples" 2>/dev/null; sleep 0.02; done ) &
sampler=$!
trap 'kill $sampler 2>/dev/null; cleanup' EXIT

for where in file pane; do
    rm -f "$WORK/before" "$WORK/after"
    keys C-l
    if [ $where = file ]; then
        type_line "stty -g > before; env -u SDL_AUDIODRIVER '$ZANDROVIA' 2> stderr.txt; status=\$?; stty -g > after; echo \"exit=\$status\""
    else
        type_line "stty -g > before; env -u SDL_AUDIODRIVER '$ZANDROVIA'; status=\$?; stty -g > after; echo \"exit=\$status\""
    fi
    wait_for '1 = English'
    sleep 1
    keys 1
    leave_by_menu
    wait_for '^exit=0$'
    modes_restored
done
[ -e "$WORK/stderr.txt" ] || fail "stderr was not kept"
[ -s "$WORK/stderr.txt" ] && fail "the game wrote to stderr: $(head -c 300 "$WORK/stderr.txt")"
kill $sampler 2>/dev/null
wait $sampler 2>/dev/null
grep -Eiq 'alsa|snd_|pcm|pulse|jack|cannot|error|fail' "$WORK/samples" &&
    fail "a library spoke on the pane: $(grep -Ei -m1 'alsa|snd_|pcm|pulse|jack|cannot|error|fail' "$WORK/samples")"
echo "quiet start: ok"
