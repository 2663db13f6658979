#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The settings file, ~/.config/zandrovia/zandrovia.conf: good files change options and
# keys, every bad form stops with one line naming the file and line (status 2), the
# command line wins over it, and --no-config leaves it unread.
set -u
bin=${ZANDROVIA:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "${ZANDROVIA_SOURCE_DIR:?}/data/KORVAX.MAP" .
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
conf="$XDG_CONFIG_HOME/zandrovia/zandrovia.conf"
mkdir -p "$(dirname "$conf")"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The Options screen shows the keys and who plays: the file's effect is on it.
printf 'key 1\nwait Start\nkey Down\nkey Enter\nwait KEYBOARD\nscreen\n' > options.script
options_screen() { "$bin" --headless --script options.script "$@" </dev/null 2>err.txt | grep -v '^--$'; }
rm -f "$conf"
options_screen > default.txt || fail "no Options screen without a settings file: $(cat err.txt)"

# Fields: case|the file's lines (\n between)|extra arguments|text the screen must hold|text it must not.
while IFS='|' read -r name lines args has hasnot; do
    [ -n "$name" ] || continue
    printf "$lines\n" > "$conf"
    eval "options_screen $args" > "$name.txt"
    status=${PIPESTATUS[0]}
    if [ -s err.txt ] || ! grep -q -- "$has" "$name.txt" || { [ -n "$hasnot" ] && grep -q -- "$hasnot" "$name.txt"; }; then
        fail "$name: stderr '$(cat err.txt)'; the screen:"; cat "$name.txt"
    fi
done <<'CASES'
keys|# my keys\nplayer2 = I L , J Space\n\nplayer4=U K M H Tab||RIGHT .*│ L  *│ 6 | W 
swap|player1 = W D X A Tab||UP .*│►W  *│ Up  *│ 8 |
computer|computer = 2:hard\nlevel = easy||HARD|
command line wins|computer = 2:hard|--computer 3:easy|EASY|HARD
no-config|player2 = I L , J Space\ncomputer = 2:hard|--no-config|W |HARD
comments and blanks|  # nothing here\n\n   \nmute = yes\nkeys = classic\nrepeat = 400,12||W |
CASES
rm -f "$conf"
# No file and --no-config: the default screen.
cmp -s no-config.txt default.txt || fail "--no-config does not show the default Options screen"

# A bad line: one line on stderr naming the file and the line, status 2, nothing on stdout.
while IFS='|' read -r name lines pattern; do
    [ -n "$name" ] || continue
    printf "$lines\n" > "$conf"
    "$bin" --headless --script options.script >out.txt 2>err.txt </dev/null
    status=$?
    if [ $status -ne 2 ] || [ -s out.txt ] || [ "$(wc -l <err.txt)" -ne 1 ] || ! grep -q -- "zandrovia.conf:$pattern" err.txt; then
        fail "$name: status $status, stderr: $(cat err.txt)"
    fi
done <<'CASES'
no equals|mute|1: not NAME = VALUE
unknown name|# fine\nseed = 5|2: 'seed' is not a setting of the file
command-line-only option|script = x|1: 'script' is not a setting
flag value|mute = maybe|1: mute needs yes or no
bad value|keys = sideways|1: --keys needs together or classic
bad level|\nlevel = expert|2: --level needs a level
four keys|player2 = W D X A|1: player2 needs five keys
unknown key|player3 = 8 6 2 4 Plus|1: player3: 'Plus' is not a key
a key twice|player1 = W W X A Tab|1: player1 names W twice
Esc|player1 = Up Right Down Left Esc|1: player1: 'Esc' is not a key
twice|mute = yes\nmute = no|2: a second 'mute' line
CASES

# A recording keeps the file's keys in its settings: it replays with them, and a replay
# without them is refused as soon as the settings differ.
printf 'player2 = I L , J Space\n' > "$conf"
printf 'key 1\nwait Start\nkey Enter\nwait STAGE SELECT\nkey Enter\nwait HOW MANY PLAYERS\nkey 2\nrun 2\ndown L\nrun 1\nup L\nrun 1\n' > play.script
"$bin" --headless --seed 3 --record keys.rec --script play.script >/dev/null 2>err.txt </dev/null ||
    fail "recording with the file's keys: $(cat err.txt)"
grep -q "set .*player2 I L , J Space" keys.rec || fail "the recording does not hold the file's keys"
"$bin" --headless --replay keys.rec --to-end >/dev/null 2>err.txt </dev/null || fail "the replay with the same keys: $(cat err.txt)"
"$bin" --headless --replay keys.rec --to-end --no-config >/dev/null 2>err.txt </dev/null &&
    fail "a replay without the file's keys played on"
grep -q "player2 I L , J Space" err.txt || fail "the refused replay does not name the keys: $(cat err.txt)"

# --seed takes whole numbers only.
rm -f "$conf"
for seed in 1e20 1.5 -0.5 1e16; do
    "$bin" --headless --script options.script --seed "$seed" >out.txt 2>err.txt </dev/null
    [ $? -eq 2 ] && [ "$(wc -l <err.txt)" -eq 1 ] && grep -q "seed needs a whole number" err.txt ||
        fail "--seed $seed: $(cat err.txt)"
done
[ $failures -eq 0 ]
