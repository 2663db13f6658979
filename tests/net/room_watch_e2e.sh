#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Rooms are watched. A room stopped with SIGSTOP is killed within the bound and its
# player told the game stopped responding; keys sent to a room stalled for a moment are
# dropped, not played out later. A room killed by a signal, and a room that cannot start
# (--game names a program that is no room), end with the cause in the log and in words
# to their players.
. "$(dirname "$0")/net_helpers.sh"
DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/data"
command -v python3 >/dev/null || { echo "no python3"; exit 77; }

watch_rooms() {
    PYTHONPATH="$(dirname "$0")" python3 - "${SERVER##*:}" "$WORK/server.err" "$1" <<'PY' || fail "see above"
import os, re, signal, sys, time
from ws_peer import join, key, SCREEN
port, log, case = int(sys.argv[1]), sys.argv[2], sys.argv[3]
def check(ok, what):
    if not ok:
        print("FAIL:", what); sys.exit(1)
def pid_of(code):
    for _ in range(100):
        m = re.search(r"room %s\.\.\. started \(process (\d+)\)" % code[:4], open(log).read())
        if m: return int(m.group(1))
        time.sleep(0.05)
    check(False, "no process for the room in the log")
def running(p):
    while True:  # the room's first screen: it has started
        m = p.message()
        check(m is not None, "the room sent no screen")
        if m[0] == SCREEN: return
def wait_log(pattern, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if re.search(pattern, open(log).read()): return True
        time.sleep(0.05)
    return False

if case == "cannot-start":
    p, w, why = join(port)
    reason = why if w is None else p.close_reason(5)
    check(reason is not None and "it could not start" in reason, f"the player was told: {reason}")
    check(wait_log(r"room \w{4}\.\.\. \(process \d+\): it could not start \(status 1\)", 3), "the log gives no cause")
    sys.exit(0)

p, w, why = join(port)
check(w is not None, f"not seated: {why}")
pid = pid_of(w[1])
running(p)

# A stall shorter than the bound: the keys sent once the room had been silent a while are dropped.
os.kill(pid, signal.SIGSTOP)
time.sleep(2)
for _ in range(5): p.send(key("1"))
time.sleep(0.5)
os.kill(pid, signal.SIGCONT)
check(wait_log(r"answered again after [0-9.]+ s of silence; 5 key\(s\) to it dropped", 3), "the stalled room's keys")

# A hung room: killed within the bound, its player told.
os.kill(pid, signal.SIGSTOP)
stopped = time.monotonic()
reason = p.close_reason(10)
took = time.monotonic() - stopped
check(reason == "the game stopped responding", f"the player of a hung room was told: {reason}")
check(4.5 < took < 7, f"told after {took:.1f} s")
check(wait_log(r"stopped responding \(silent for", 1), "the log does not say the room hung")
for _ in range(50):
    if not os.path.exists(f"/proc/{pid}") or open(f"/proc/{pid}/stat").read().split()[2] == "Z": break
    time.sleep(0.05)
else:
    check(False, "the hung room still runs")

# A room killed by a signal: the log names it, the player is told.
p, w, why = join(port)
check(w is not None, f"not seated: {why}")
pid = pid_of(w[1])
running(p)
time.sleep(0.3)
os.kill(pid, signal.SIGKILL)
reason = p.close_reason(5)
check(reason == "the game stopped: killed by signal 9 (Killed)", f"the player of a killed room was told: {reason}")
check(wait_log(r"room %s\.\.\. \(process %d\): killed by signal 9" % (w[1][:4], pid), 2), "the log gives no signal")
PY
}

start_server "$DATA"
watch_rooms running
stop_server
start_server "$DATA" --game /bin/false
watch_rooms cannot-start
stop_server
