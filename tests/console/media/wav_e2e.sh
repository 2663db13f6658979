#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# --wav from the real binary in headless mode: a valid mono 16-bit 44.1 kHz file whose
# data length matches its size, and a clear failure when the file cannot be written.
set -u
[ -x "${ZANDROVIA:-}" ] || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'run 2\n' > "$work/run.script"

fail() { echo "FAIL: $*"; exit 1; }

"$ZANDROVIA" --headless --script "$work/run.script" --wav "$work/out.wav" > "$work/stdout" 2> "$work/stderr" ||
    fail "exit status $? ($(cat "$work/stderr"))"
[ -f "$work/out.wav" ] || fail "no WAV file written"
size=$(stat -c %s "$work/out.wav")
header=$(od -An -tx1 -N44 -v "$work/out.wav" | tr -d ' \n')
u32() { local h=${header:$(($1 * 2)):8}; echo $((16#${h:6:2}${h:4:2}${h:2:2}${h:0:2})); }
u16() { local h=${header:$(($1 * 2)):4}; echo $((16#${h:2:2}${h:0:2})); }
[ "${header:0:8}" = 52494646 ] || fail "no RIFF tag"
[ "${header:16:16}" = 57415645666d7420 ] || fail "no WAVEfmt tag"
[ "$(u32 4)" -eq $((size - 8)) ] || fail "RIFF size $(u32 4) for a file of $size bytes"
[ "$(u16 20)" -eq 1 ] && [ "$(u16 22)" -eq 1 ] || fail "not mono PCM"
[ "$(u32 24)" -eq 44100 ] && [ "$(u16 34)" -eq 16 ] || fail "not 16-bit 44.1 kHz"
[ "${header:72:8}" = 64617461 ] || fail "no data chunk"
[ "$(u32 40)" -eq $((size - 44)) ] || fail "data size $(u32 40) for a file of $size bytes"

"$ZANDROVIA" --headless --script "$work/run.script" --wav "$work/missing/out.wav" > /dev/null 2> "$work/stderr"
status=$?
[ "$status" -ne 0 ] || fail "an unwritable --wav file still gave status 0"
grep -q "cannot write $work/missing/out.wav" "$work/stderr" || fail "no message naming the file: $(cat "$work/stderr")"
echo "ok"
