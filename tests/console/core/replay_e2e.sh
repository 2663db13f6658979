#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Recordings through the real binary: a headless run recorded and played back to the
# same end, with held keys and with computer players; a table of bad recordings, each refused with one line naming the line,
# status 2 and nothing played; recordings edited so that the run goes another way,
# caught with status 1; options that cannot go together.
set -u
bin=${ZANDROVIA:?}
source_dir=${ZANDROVIA_SOURCE_DIR:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/stages" "$work/other" "$work/empty"
cp "$source_dir/data/KORVAX.MAP" "$work/stages/"
cp "$source_dir/data/KORVAX.MAP" "$work/other/"
printf 'X' >> "$work/other/KORVAX.MAP"      # one byte more: another stage file
cd "$work/stages"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Options, the Orb turned off, back to the menu, then Exit.
printf 'key 1\nwait Start\nrun 0.1\nkey Down\nrun 0.1\nkey Enter\nwait ORB\nrun 0.1\nkey e\nrun 0.1\nkey Esc\nwait Start\nrun 0.1\nkey Up\nrun 0.1\nkey Enter\nrun 2\n' > options.script
"$bin" --headless --script options.script --record good.rec >/dev/null 2>err.txt || fail "recording: $(cat err.txt)"
recorded=$(sed -n 's/^[0-9]* [0-9.]* end exit 0 \([0-9a-f]\{16\}\)$/\1/p' good.rec)
[ -n "$recorded" ] || fail "the recording has no end line of a program that ended itself: $(tail -n 1 good.rec)"
grep -q ' set language 1 orb 0 full-e 1 computer 0,0,0,0 level 2$' good.rec || fail "the Orb option's change is not in the recording"

# Played back to the end: the program ends itself at the recorded step in the recorded state.
"$bin" --headless --replay good.rec --to-end >out.txt 2>err.txt
status=$?
[ $status -eq 0 ] && [ -s out.txt ] || fail "replay --to-end gave status $status: $(cat err.txt)"
[ "$(tail -n 1 out.txt)" = "fingerprint $recorded" ] || fail "replay ends with '$(tail -n 1 out.txt)', recorded $recorded"
[ "$(sed -n 26p out.txt)" = "--" ] && [ "$(wc -l < out.txt)" -eq 27 ] || fail "--to-end does not print 25 rows, -- and the fingerprint"

# A key held in a match repeats by the game's own repeat; the repeats are keys of the
# recording like any other, and the header keeps the repeat's options.
printf 'key 1\nwait Start\nrun 0.1\nkey Enter\nwait STAGE SELECT\nrun 0.1\nkey Enter\nwait HOW MANY\nrun 0.1\nkey Enter\nwait Press any key\nrun 0.1\nkey Space\nwait GO !!\nrun 1.5\ndown Right\nrun 2\nup Right\nrun 0.5\nscreen\n' > held.script
"$bin" --headless --script held.script --record held.rec --keys classic --repeat 300,20 --wav held.wav >held.txt 2>err.txt ||
    fail "held keys: $(cat err.txt)"
grep -qx 'keys classic' held.rec && grep -qx 'repeat 300,20' held.rec || fail "the repeat's options are not in the header"
[ "$(grep -c ' key Right$' held.rec)" -gt 20 ] || fail "the held key's repeats are not in the recording"
"$bin" --headless --replay held.rec --to-end --wav replayed.wav >out.txt 2>err.txt || fail "held keys replayed: $(cat err.txt)"
[ "$(head -n 26 out.txt)" = "$(tail -n 26 held.txt)" ] || fail "the held key's run ends on another screen when replayed"
# On virtual time a replay keeps the run's timeline: every note at its moment.
cmp -s held.wav replayed.wav || fail "the replay's sound differs from the run's: $(cmp held.wav replayed.wav)"

# Computer players: two computers play a match on their own; the recording says who
# plays, and its replay (given no --computer) is the same match.
printf 'key 1\nwait Start\nrun 0.1\nkey Enter\nwait STAGE SELECT\nrun 0.1\nkey Enter\nwait HOW MANY\nrun 0.1\nkey Enter\nwait Press any key\nrun 0.1\nkey Space\nwait GO !!\nrun 40\nscreen\n' > computers.script
"$bin" --headless --script computers.script --record computers.rec --computer 1:hard,2:easy >computers.txt 2>err.txt ||
    fail "computers: $(cat err.txt)"
grep -qx 'computer 3,1,0,0' computers.rec || fail "the computers are not in the header: $(sed -n 8p computers.rec)"
"$bin" --headless --replay computers.rec --to-end >out.txt 2>err.txt || fail "computers replayed: $(cat err.txt)"
[ "$(head -n 26 out.txt)" = "$(tail -n 26 computers.txt)" ] || fail "the computers' match ends on another screen when replayed"
[ "$(head -n 26 out.txt)" != "$(head -n 26 held.txt)" ] || fail "the computers did not play"
sed 's/^computer 3,1,0,0$/computer 3,2,0,0/' computers.rec > bad.rec
"$bin" --headless --replay bad.rec --to-end >out.txt 2>err.txt
[ $? -eq 1 ] && grep -q 'went another way\|another state' err.txt || fail "another computer level replayed the same: $(cat err.txt)"

# Bad recordings: NAME | how it is made from good.rec | the words the message must hold.
line_of() { grep -n -m 1 -- "$1" good.rec | cut -d: -f1; }
down=$(line_of ' key Down$')
clocks=($(grep -n ' clock [0-9]*$' good.rec | cut -d: -f1))
first_clock=${clocks[0]} second_clock=${clocks[1]}
first_ticks=$(sed -n "${first_clock}s/.* //p" good.rec)
first_clock_when=$(sed -n "${first_clock}p" good.rec | cut -d' ' -f1-2)
last=$(wc -l < good.rec)
cases=(
    "version|sed '1s/ 1\$/ 2/'|bad.rec:1: format version 2"
    "garbage|head -c 300 /dev/urandom|bad.rec:1: not a zandrovia recording"
    "text|printf 'hello\\n'|bad.rec:1: not a zandrovia recording"
    "empty|printf ''|bad.rec:1: empty"
    "header cut|head -n 3|bad.rec:4: the recording ends in its header"
    "no stage line|sed '/^stage /d'|bad.rec:9: the header has no 'stage' line"
    "unknown header|sed '2a players 2'|bad.rec:3: not a line of the header"
    "bad repeat|sed 's/^repeat .*/repeat 500/'|bad.rec:7: a bad 'repeat' line"
    "second seed|sed '3p'|bad.rec:4: a second 'seed' line"
    "three computers|sed 's/^computer .*/computer 0,3,0/'|bad.rec:8: a bad 'computer' line"
    "level too high|sed 's/^level .*/level 4/'|bad.rec:9: a bad 'level' line"
    "binary in events|sed '${down}s/Down/Do\\x01wn/'|bad.rec:$down: not a line of a recording"
    "unknown key|sed '${down}s/Down/Sideways/'|bad.rec:$down: no key is called 'Sideways'"
    "step back|sed '${down}s/^[0-9]*/3/'|bad.rec:$down: step 3 comes after step"
    "time back|sed '${down}s/^\\([0-9]*\\) [0-9.]*/\\1 0.500/'|bad.rec:$down: the time goes back"
    "key at a clock step|sed '${first_clock}a $first_clock_when key a'|bad.rec:$((first_clock + 1)): step ${first_clock_when%% *} cannot have a key event after its clock event"
    "unchanged clock|sed '${second_clock}s/[0-9]*\$/$first_ticks/'|bad.rec:$second_clock: the clock reading does not change"
    "event after the end|sed '\$p'|bad.rec:$((last + 1)): an event after the end of the run"
    "clock past midnight|sed '${first_clock}s/clock [0-9]*\$/clock 1573042/'|bad.rec:$first_clock: a bad 'clock' event"
    "too large|truncate -s 65M|the recording 'bad.rec' is larger than 64 MiB"
    "end step raised by 10^9|awk '\$3 == \"end\" { \$1 += 1000000000 } 1'|more steps than a run makes in that time"
    "a step past 2^32|awk '\$3 == \"end\" { \$1 = \"4294967297\"; \$2 = \"999999.000000\" } 1'|is past the last step a recording can have"
    "a step at 2^63|awk '\$3 == \"end\" { \$1 = \"9223372036854775807\" } 1'|is past the last step a recording can have"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name make words <<< "$entry"
    if [[ $make == head\ -c\ 300* || $make == printf* ]]; then eval "$make" > bad.rec
    elif [[ $make == truncate* ]]; then cp good.rec bad.rec && eval "$make bad.rec"
    else eval "$make" < good.rec > bad.rec; fi
    timeout 20 "$bin" --headless --replay bad.rec --to-end >out.txt 2>err.txt </dev/null
    status=$?
    if [ $status -ne 2 ] || [ -s out.txt ] || [ "$(wc -l < err.txt)" -ne 1 ] || ! grep -qF -- "$words" err.txt; then
        fail "$name: status $status, stdout $(wc -c < out.txt) bytes, stderr: $(cat err.txt)"
    fi
done

# A last line cut short (a crash, a full disk) or not an event is left out with a note;
# what is whole before it plays, and without the end line it stops as a killed run does.
for entry in "cut mid-line|head -c -4|the line is cut short" "not an event|sed '\$s/ end exit .*/ end exit/'|a bad 'end' event"; do
    IFS='|' read -r name make words <<< "$entry"
    eval "$make" < good.rec > bad.rec
    "$bin" --headless --replay bad.rec --to-end >out.txt 2>err.txt </dev/null
    status=$?
    if [ $status -ne 0 ] || [ "$(wc -l < out.txt)" -ne 27 ] || [ "$(wc -l < err.txt)" -ne 1 ] ||
        ! grep -qF -- "bad.rec:$last: $words" err.txt || ! grep -qF "the replay plays the lines before it" err.txt; then
        fail "$name: status $status, stdout $(wc -l < out.txt) lines, stderr: $(cat err.txt)"
    fi
done

# Another stage file, or none, is refused before anything is played, on any backend.
expect_refusal() {  # FOLDER WORDS ARGS...
    local folder=$1 words=$2; shift 2
    (cd "$work/$folder" && "$bin" "$@" >"$work/out.txt" 2>"$work/err.txt" </dev/null)
    local status=$?
    if [ $status -ne 2 ] || [ -s "$work/out.txt" ] || [ "$(wc -l < "$work/err.txt")" -ne 1 ] ||
        ! grep -qF -- "$words" "$work/err.txt"; then
        fail "$*: status $status, stderr: $(cat "$work/err.txt")"
    fi
}
expect_refusal other "recorded with another stage file: KORVAX.MAP had fingerprint" --headless --replay "$work/stages/good.rec" --to-end
expect_refusal other "recorded with another stage file" --replay "$work/stages/good.rec"
expect_refusal empty "which this folder does not have" --window --replay "$work/stages/good.rec"
printf 'key 1\nrun 1\n' > "$work/empty/short.script"
(cd "$work/empty" && "$bin" --headless --script short.script --record none.rec >/dev/null 2>&1)
grep -qx 'stage none' "$work/empty/none.rec" || fail "a run without a stage file does not say so"
expect_refusal stages "recorded without a stage file, but this folder has KORVAX.MAP" --headless --replay "$work/empty/none.rec"

# Options that cannot go together.
expect_refusal stages "--record and --replay exclude each other" --headless --replay good.rec --record again.rec
expect_refusal stages "--to-end needs --headless" --replay good.rec --to-end
expect_refusal stages "--seed cannot be given with --replay" --headless --replay good.rec --seed 3
expect_refusal stages "--computer cannot be given with --replay" --headless --replay good.rec --computer 2
expect_refusal stages "cannot read the recording" --headless --replay missing.rec
expect_refusal stages "cannot write the recording" --headless --script options.script --record "$work/no/such/folder.rec"

# A recording that parses but does not fit this run is caught as the replay goes.
expect_divergence() {  # NAME WORDS: bad.rec is made; the replay must stop with status 1
    "$bin" --headless --replay bad.rec --to-end >out.txt 2>err.txt </dev/null
    local status=$?
    [ $status -eq 1 ] && grep -qF -- "$2" err.txt || fail "$1: status $status, stderr: $(cat err.txt)"
}
sed "${down}s/Down/Up/" good.rec > bad.rec               # Exit instead of Options: ends early
expect_divergence "another key" "the replay went another way: the program ended at step"
sed '/ end exit /s/[0-9a-f]\{16\}$/0123456789abcdef/' good.rec > bad.rec
expect_divergence "another final state" "the replay ended in another state: fingerprint $recorded, recorded 0123456789abcdef"
sed '$s/ end stop 0 0 / end stop 0 999999 /' held.rec > bad.rec    # stopped between two steps: too late
expect_divergence "a stop after the last call" "was stopped 999999 console calls after the step before"
sed "${second_clock}s/clock [0-9]*\$/key a/" good.rec > bad.rec
expect_divergence "a key at a clock reading's step" "where the recording has another event"

# A script's checks along the way: the screen of the Options as the recorded run saw it.
printf 'wait ORB:    OFF\nscreen\n' > checks.script
"$bin" --headless --replay good.rec --script checks.script >out.txt 2>err.txt
status=$?
[ $status -eq 0 ] && grep -q 'ORB:    OFF' out.txt || fail "checks along the way: status $status: $(cat err.txt)"
# Keys of the script do nothing to a replay, Esc ends it.
printf 'wait Start\nkey Down\nkey Enter\nwait ORB\nkey Esc\nrun 1\nscreen\n' > esc.script
"$bin" --headless --replay good.rec --script esc.script >out.txt 2>err.txt
status=$?
[ $status -eq 0 ] && ! grep -q 'ORB:    OFF' out.txt && grep -q 'ORB:    ON' out.txt ||
    fail "Esc in a replay: status $status, $(grep -c ORB out.txt) Options screens: $(cat err.txt)"

[ $failures -eq 0 ] || exit 1
