#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Bad command lines and scripts: one clear line on stderr, exit status 2, nothing else.
set -u
bin=${ZANDROVIA:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'wait Zandrovia\nkez 1\n' > unknown.script
printf 'key NoSuchKey\n' > badkey.script
printf 'run soon\n' > badrun.script
printf 'screen\nkey 1\n' > good.script
failures=0

expect_usage_error() {  # expect_usage_error "pattern" args...
    local pattern=$1; shift
    "$bin" "$@" >out.txt 2>err.txt </dev/null
    local status=$?
    if [ $status -ne 2 ] || [ -s out.txt ] || [ "$(wc -l <err.txt)" -ne 1 ] || ! grep -q -- "$pattern" err.txt; then
        echo "FAIL: zandrovia $* gave status $status, stdout $(wc -c <out.txt) bytes, stderr: $(cat err.txt)"
        failures=$((failures + 1))
    fi
}

expect_usage_error "unknown command 'kez'" --headless --script unknown.script
expect_usage_error "NoSuchKey" --headless --script badkey.script
expect_usage_error "run needs a number" --headless --script badrun.script
expect_usage_error "cannot read the script" --headless --script missing.script
expect_usage_error "unknown option '--bogus'" --bogus
expect_usage_error "--seed needs a number" --headless --script good.script --seed x
expect_usage_error "--clock must be" --headless --script good.script --clock 90000
expect_usage_error "--headless needs --script" --headless
expect_usage_error "--wav needs a value" --headless --script good.script --wav
# Fields: pattern|arguments, as written in a shell.
while IFS='|' read -r pattern args; do
    [ -n "$pattern" ] || continue
    eval "expect_usage_error \"\$pattern\" $args"
done <<'EOF'
unknown option '--see'|--headless --script good.script --see 5
unknown option '--bogus=3'|--bogus=3
unknown option '-x'|-x
unknown option '--\\x1b\[2J'|$'--\e[2J'
--mute takes no value|--headless --script good.script --mute=1
--seed needs a number, not '1e999'|--headless --script good.script --seed 1e999
--seed needs a number, not 'nan'|--headless --script good.script --seed=nan
--seed needs a number, not ''|--headless --script good.script --seed=
--seed needs a number, not '5x'|--headless --script good.script --seed 5x
--clock must be|--headless --script good.script --clock=-1
--clock must be|--headless --script good.script --clock 86400
--clock needs a number|--headless --script good.script --clock 9e999
--wav needs a file name|--headless --script good.script --wav ''
--script needs a file name|--headless --script ''
--keys needs together or classic, not 'sideways'|--headless --script good.script --keys sideways
--repeat needs DELAY_MS,RATE|--headless --script good.script --repeat 500
--repeat needs DELAY_MS,RATE|--headless --script good.script --repeat 500,0
--repeat needs DELAY_MS,RATE|--headless --script good.script --repeat=-1,10
--repeat needs DELAY_MS,RATE|--headless --script good.script --repeat 500,10,3
--repeat needs DELAY_MS,RATE|--headless --script good.script --repeat 1e9,10
--repeat needs DELAY_MS,RATE|--headless --script good.script --repeat ,10
--computer needs player numbers 1 to 4, as in 2,3:hard, not '2,5'|--headless --script good.script --computer 2,5
--computer needs player numbers 1 to 4|--headless --script good.script --computer 2,,3
--computer needs player numbers 1 to 4|--headless --script good.script --computer 2,
--computer needs player numbers 1 to 4|--headless --script good.script --computer 12
--computer needs player numbers 1 to 4|--headless --script good.script --computer ''
--computer names player 3 twice|--headless --script good.script --computer 3,3:hard
--computer needs a level of easy, normal or hard, not 'expert'|--headless --script good.script --computer 2:expert
--computer needs a level of easy, normal or hard, not ''|--headless --script good.script --computer 2:
--level needs a level of easy, normal or hard, not 'random'|--headless --script good.script --level random
--level needs a value|--headless --script good.script --level
cannot write .*/no/such/folder/out.wav: No such file|--headless --script good.script --wav "$work/no/such/folder/out.wav"
cannot write .*: Is a directory|--headless --script good.script --wav="$work"
EOF

# Options written --name=value are the same as --name value; what is not an option is
# ignored with a note.
"$bin" --headless --script=good.script --seed=5 >equals.txt 2>err.txt </dev/null
[ $? -eq 0 ] && [ ! -s err.txt ] && "$bin" --headless --script good.script --seed 5 </dev/null | cmp -s - equals.txt ||
    { echo "FAIL: --seed=5 is not --seed 5: $(cat err.txt)"; failures=$((failures + 1)); }
"$bin" stray --headless --script good.script -- --seed >out.txt 2>err.txt </dev/null
[ $? -eq 0 ] && cmp -s out.txt equals.txt && [ "$(wc -l <err.txt)" -eq 1 ] &&
    grep -q "ignoring arguments that are not options: 'stray' '--seed'" err.txt ||
    { echo "FAIL: arguments that are not options: $(cat err.txt)"; failures=$((failures + 1)); }

"$bin" --help >help.txt 2>&1
for option in --headless --script --seed --clock --wav --window --mute --keys --repeat --computer --level --record --replay --to-end --help; do
    grep -q -- "$option" help.txt || { echo "FAIL: --help does not list $option"; failures=$((failures + 1)); }
done

# Good computer lists and levels are taken.
for args in "--computer 1,2,3,4" "--computer 2,3:hard,4:easy --level easy" "--computer=4:random" "--level hard"; do
    "$bin" --headless --script good.script $args >out.txt 2>err.txt </dev/null
    [ $? -eq 0 ] && [ ! -s err.txt ] || { echo "FAIL: $args: $(cat err.txt)"; failures=$((failures + 1)); }
done

# A script that ends while the program runs stops it with status 0.
"$bin" --headless --script good.script >out.txt 2>err.txt </dev/null
[ $? -eq 0 ] && grep -q "Zandrovia 1.1a" out.txt || { echo "FAIL: good script"; failures=$((failures + 1)); }

# A wait that never comes true prints the screen and exits with 1.
printf 'wait Never on screen\n' > never.script
"$bin" --headless --script never.script >out.txt 2>err.txt </dev/null
status=$?
[ $status -eq 1 ] && grep -q "Zandrovia 1.1a" out.txt && grep -q "600 seconds" err.txt ||
    { echo "FAIL: failing wait gave $status"; failures=$((failures + 1)); }

# After the program ends by itself (here: Start without a stage file) the rest of the
# script sees the final screen.
printf 'key 1\nwait Start\nrun 0.1\nkey Enter\nrun 1\nwait KORVAX.MAP not found.\ntime\nwait Not there\n' > final.script
"$bin" --headless --script final.script >out.txt 2>err.txt </dev/null
status=$?
[ $status -eq 1 ] && grep -q "final screen" err.txt ||
    { echo "FAIL: wait on the final screen gave $status: $(cat err.txt)"; failures=$((failures + 1)); }

[ $failures -eq 0 ] && echo "all command-line cases pass"
exit $((failures > 0))
