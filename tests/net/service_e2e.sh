#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The service files of dist/: systemd-analyze verify passes on the unit, whose stop
# timeout outlasts the drain; the Dockerfile (no daemon here to build it) is read for
# what it must have.
set -u
DIST="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/dist"
fail() { echo "FAIL: $*"; exit 1; }
UNIT="$DIST/zandrovia-server.service"
for line in DynamicUser=yes StateDirectory=zandrovia-server Restart=on-failure "ExecReload=/bin/kill -HUP" \
            KillSignal=SIGTERM ProtectSystem=strict "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX" \
            SystemCallFilter=@system-service MemoryDenyWriteExecute=yes NoNewPrivileges=yes; do
    grep -q "^$line" "$UNIT" || fail "the unit has no $line"
done
drain=$(sed -n 's/.*--drain \([0-9]*\).*/\1/p' "$UNIT")
stop=$(sed -n 's/^TimeoutStopSec=\([0-9]*\)$/\1/p' "$UNIT")
[ -n "$drain" ] && [ -n "$stop" ] && [ "$stop" -gt "$drain" ] || fail "TimeoutStopSec=$stop does not outlast --drain $drain"
for line in "^FROM debian:bookworm-slim" "^USER zandrovia" "^EXPOSE 8080" "^HEALTHCHECK .*/healthz"; do
    grep -q "$line" "$DIST/Dockerfile" || fail "the Dockerfile has no $line"
done
command -v systemd-analyze >/dev/null || { echo "skipped: no systemd-analyze"; exit 77; }
# verify wants the programs it names: a copy of the unit points them at stand-ins.
WORK=$(mktemp -d); trap 'rm -rf "$WORK"' EXIT
sed "s|/usr/bin/zandrovia-server|/bin/true|; s|/usr/share/zandrovia|/|" "$UNIT" >"$WORK/zandrovia-server.service"
out=$(systemd-analyze verify "$WORK/zandrovia-server.service" 2>&1) || fail "systemd-analyze verify: $out"
[ -z "$out" ] || fail "systemd-analyze verify said: $out"
echo ok
