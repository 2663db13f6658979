#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A server that goes silent, or sends its close and holds the connection open: the
# terminal client notices within 15 seconds and leaves with the lost-connection message,
# the rejoin command, and the terminal's title as it was.
. "$(dirname "$0")/../console/terminal/tmux_helpers.sh"
. "$(dirname "$0")/net_helpers.sh"
. "$(dirname "$0")/hostile_helpers.sh"

start_pane 100 30

for case in "halfclose:held open" "silence:the server stopped answering"; do
    hostile "${case%%:*}"
    join
    gone_within 15000
    left 1
    rejoin_said "${case#*:}"
    echo "${case%%:*}: left after $TOOK ms"
done
