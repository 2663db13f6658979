#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Where a recording cannot go: a FIFO, a device, a directory are refused at once with
# one line and status 2, without waiting for a reader. A file system that fills up
# while the run records (a tiny tmpfs, so root only) stops the recording there with one
# line at once; the run goes on to its end with status 1, and the file ends on a whole
# line and plays back up to it.
set -u
bin=${ZANDROVIA:?}
source_dir=${ZANDROVIA_SOURCE_DIR:?}
work=$(mktemp -d)
cleanup() {
    mountpoint -q "$work/full" 2>/dev/null && umount "$work/full"
    rm -rf "$work"
}
trap cleanup EXIT
cp "$source_dir/data/KORVAX.MAP" "$work/"
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The menus for two minutes: their clock readings make about 50 KB of recording.
printf 'key 1\nwait Start\nrun 120\nscreen\n' > menus.script

mkfifo fifo
mkdir folder
for target in fifo /dev/full folder; do
    timeout 10 "$bin" --headless --script menus.script --record "$target" >out.txt 2>err.txt </dev/null
    status=$?
    if [ $status -ne 2 ] || [ -s out.txt ] || [ "$(wc -l < err.txt)" -ne 1 ] ||
        ! grep -qF "cannot write the recording '$target': it is " err.txt; then
        fail "--record $target: status $status, stdout $(wc -c < out.txt) bytes, stderr: $(cat err.txt)"
    fi
done

if [ "$(id -u)" -ne 0 ] || ! { mkdir full && mount -t tmpfs -o size=16k tmpfs full 2>/dev/null; }; then
    [ $failures -eq 0 ] || exit 1
    echo "the full file system needs root and tmpfs: skipped"
    exit 77
fi
# Standard output a line at a time: the message must come before the script's screen,
# that is while the run goes on, not at its end. (stdbuf preloads a library, which
# AddressSanitizer would refuse to start beside unless told.)
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 stdbuf -oL "$bin" --headless --script menus.script --record full/menus.rec >both.txt 2>&1 </dev/null
status=$?
message=$(grep -n '^zandrovia: ' both.txt)
screen_at=$(grep -n -m 1 'Start' both.txt | cut -d: -f1)
[ $status -eq 1 ] || fail "a full disk: status $status"
[ "$(echo "$message" | grep -c .)" -eq 1 ] &&
    echo "$message" | grep -qF "the recording 'full/menus.rec' stopped: No space left on device" ||
    fail "a full disk: the message is: $message"
[ -n "$screen_at" ] && [ "${message%%:*}" -lt "$screen_at" ] ||
    fail "a full disk: the message came after the run (line ${message%%:*}, the screen at line $screen_at)"
[ "$(tail -c 1 full/menus.rec | od -An -c | tr -d ' ')" = '\n' ] || fail "a full disk: the recording ends inside a line"
lines=$(wc -l < full/menus.rec)
[ "$lines" -gt 100 ] || fail "a full disk: only $lines lines were kept"
"$bin" --headless --replay full/menus.rec --to-end >out.txt 2>err.txt </dev/null
status=$?
[ $status -eq 0 ] && [ ! -s err.txt ] && [ "$(wc -l < out.txt)" -eq 27 ] ||
    fail "a full disk: the $lines lines kept replay with status $status: $(cat err.txt)"

[ $failures -eq 0 ] || exit 1
