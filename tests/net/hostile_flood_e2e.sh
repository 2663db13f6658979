#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A server that floods the terminal client: screens as fast as loopback takes them get
# the client to leave with a clear message, far-future notes are not kept; memory stays
# bounded, and every signal ends the client at once with its title given back.
. "$(dirname "$0")/../console/terminal/tmux_helpers.sh"
. "$(dirname "$0")/net_helpers.sh"
. "$(dirname "$0")/hostile_helpers.sh"

start_pane 100 30

# Screens flood in: the client applies them at its own pace, then gives up on the server.
hostile screen
start_client
peak=0
for _ in $(seq 200); do
    PID=$(game_pid)
    kb=$([ -n "$PID" ] && high_water)
    [ -n "$kb" ] && (( kb > peak )) && peak=$kb
    pane | grep -q '^exit=' && break
    sleep 0.05
done
(( peak < MEMORY_LIMIT_KB )) || fail "the client grew to $peak kB under the screen flood"
left 1
rejoin_said "the server sent more than"
echo "screen flood: peak $peak kB"

# Far-future notes, under the rate bound: the client plays on, and each way out is
# quick and gives the title back. Ctrl+Z first: the title goes while it is stopped.
hostile notes
join
keys C-z
wait_for 'Stopped' 5
[ "$(pane_flag pane_title)" = before ] || fail "suspended, the title is '$(pane_flag pane_title)'"
type_line 'clear; fg; status=$?; stty -g > after; echo "exit=$status"'  # the line before went on when stopped
for _ in $(seq 100); do [[ "$(pane_flag pane_title)" == *"$CODE"* ]] && break; sleep 0.05; done
[[ "$(pane_flag pane_title)" == *"$CODE"* ]] || fail "back from a suspend, the title is '$(pane_flag pane_title)'"
sleep 2
kb=$(high_water)
(( kb < MEMORY_LIMIT_KB )) || fail "the client grew to $kb kB under far-future notes"
keys C-c
gone_within 1000
left 130
echo "notes: $kb kB, Ctrl+C took $TOOK ms"

for signal in TERM:143 HUP:129; do
    join
    sleep 0.5
    kill -"${signal%:*}" "$PID"
    gone_within 1000
    left "${signal#*:}"
    echo "SIG${signal%:*} took $TOOK ms"
done
