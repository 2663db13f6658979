#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The headless runner as a script author meets it: a key right after a wait is taken,
# keys are never lost to a full keyboard buffer, and a script that cannot be read or
# holds a bad line stops at once with one clean line on stderr and status 2.
set -u
bin=${ZANDROVIA:?}
data=${ZANDROVIA_SOURCE_DIR:?}/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Scripts as a person would write them, with no settling pause after a wait: each must
# run to its end (status 0). Fields: name|folder|lines (\n between them).
while IFS='|' read -r name folder lines; do
    [ -n "$name" ] || continue
    printf "$lines\n" > "$name.script"
    (cd "$folder" && "$bin" --headless --script "$work/$name.script") >out.txt 2>err.txt </dev/null
    status=$?
    [ $status -eq 0 ] || fail "$name: status $status: $(cat err.txt)"
done <<EOF
menu to Options|$work|key 1\nwait Gotta blast 'em all !!\nkey Down\nkey Enter\nwait KEYBOARD\nkey Esc\nwait Start
menu to Help and both pages|$work|key 1\nwait Start\nkey Down\nkey Down\nkey Enter\nwait GAME RULES\nkey x\nwait You may run into these items\nkey x\nwait Gotta blast
Press any key to the match|$data|key 1\nwait Start\nkey Enter\nwait STAGE SELECT\nkey Enter\nwait HOW MANY PLAYERS\nkey Enter\nwait Press any key\nkey Space\nwait GO !!
thirty keys at once|$work|key 1\nwait Start\n$(printf 'key Down\\n%.0s' {1..29})key Enter\nwait KEYBOARD
EOF

# Bad scripts: status 2 before anything runs, nothing on stdout, one line on stderr that
# names the fault, holds no control byte and stays short. Fields: pattern|script bytes.
expect_refused() {  # expect_refused pattern script-file
    "$bin" --headless --script "$2" >out.txt 2>err.txt </dev/null
    local status=$?
    if [ $status -ne 2 ] || [ -s out.txt ] || [ "$(wc -l <err.txt)" -ne 1 ] || ! grep -q -- "$1" err.txt ||
        LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <err.txt) || [ "$(wc -c <err.txt)" -gt 300 ]; then
        fail "script $(head -c 60 "$2" 2>&1 | cat -v) gave status $status, stdout $(wc -c <out.txt) bytes, stderr: $(head -c 300 err.txt | cat -v)"
    fi
}
while IFS='|' read -r pattern bytes; do
    [ -n "$pattern" ] || continue
    printf "$bytes" > bad.script
    expect_refused "$pattern" bad.script
done <<'EOF'
key needs a printable character|key F99999999999\n
key needs a printable character|key F0\n
key needs a printable character|key F13\n
key needs a printable character|key\n
key needs a printable character|key NoSuchKey\n
key needs a printable character|key \033[2J\033]0;title\007\n
down needs a printable character|down F99999999999\n
up needs a printable character|up\n
bad.script:2: down Right: the key is held already|down Right\ndown Right\n
bad.script:3: up X: the key is not held|down X\nup X\nup X\n
run needs a number of seconds from 0 to 10000000|run -1\n
run needs a number of seconds from 0 to 10000000|run 1e8\n
run needs a number of seconds from 0 to 10000000|run 99999999999999999999999999999999999999\n
run needs a number of seconds from 0 to 10000000|run nan\n
run needs a number of seconds from 0 to 10000000|run inf\n
run needs a number of seconds from 0 to 10000000|run 5s\n
run needs a number of seconds from 0 to 10000000|run\n
screen takes no argument|screen 1\n
time takes no argument|time now\n
png needs a file name|png\n
wait needs a text|wait\n
unknown command 'bogus\\x1b]0;t\\x07'|bogus\033]0;t\007\n
bad.script:3: unknown command|# comment\n\nkez 1\n
EOF
(printf 'key 1\nwait '; head -c 10000000 /dev/zero | tr '\0' '\033') > bad.script
expect_refused "bad.script:2: the line is longer than 4096 bytes" bad.script
(printf 'bogus'; head -c 4000 /dev/zero | tr '\0' x; printf '\n') > bad.script
expect_refused "unknown command 'bogusxxx.*\.\.\.'" bad.script
expect_refused "/dev/zero:1: the line is longer than 4096 bytes" /dev/zero
expect_refused "cannot read the script '/dev/fd/.*': it is longer than 4 MiB" <(yes 'time')
expect_refused "cannot read the script '$work': it is a folder" "$work"
expect_refused "cannot read the script 'missing.script': No such file" missing.script

# Failing waits quote the awaited text with control bytes shown and long texts cut.
printf 'wait \033]0;retitled\007%s\n' "$(head -c 3000 /dev/zero | tr '\0' y)" > never.script
"$bin" --headless --script never.script >out.txt 2>err.txt </dev/null
status=$?
if [ $status -ne 1 ] || [ "$(wc -l <err.txt)" -ne 1 ] || ! grep -q 'wait: "\\x1b\]0;retitled\\x07yyy.*\.\.\." did not appear' err.txt ||
    [ "$(wc -c <err.txt)" -gt 300 ]; then
    fail "a failing wait on control bytes gave status $status: $(head -c 300 err.txt | cat -v)"
fi

[ $failures -eq 0 ]
