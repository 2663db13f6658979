#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# When the game itself ends the program, its last screen is what it has to say: after
# the terminal is given back, the screen's text stands on the shell's screen. Without a
# stage file, or with a broken one, Start leads to the end of the program, and the
# message is left in the pane above the shell's next line, in either language. Exit
# (a cleared screen) leaves nothing; an error stop leaves only its line on stderr.
# The cases run side by side, one session and folder each, as each spends its time in
# the logo and the title.
. "$(dirname "$0")/tmux_helpers.sh"

stage_line() { head -c "$1" /dev/zero | tr '\0' F; }

# The cases: session name, language key, what the folder holds.
mkdir -p "$WORK"/{missing_en,missing_es,corrupt_en,corrupt_es,exit,stop}
printf '1\r\nA stage line too short\r\n%s\r\n' "$(stage_line 60)" > "$WORK/corrupt_en/KORVAX.MAP"
cp "$WORK/corrupt_en/KORVAX.MAP" "$WORK/corrupt_es/"
printf '2\r\n%s\r\n' "$(stage_line 7000)" > "$WORK/stop/KORVAX.MAP"   # announces a stage it lacks
declare -A LANGUAGE=([missing_en]=1 [missing_es]=2 [corrupt_en]=1 [corrupt_es]=2 [exit]=1 [stop]=1)
CASES=(missing_en missing_es corrupt_en corrupt_es exit stop)

for name in "${CASES[@]}"; do
    start_pane 90 28 "$name" "$WORK/$name"
    PANE=$name run_game
done
for name in "${CASES[@]}"; do
    PANE=$name wait_for '1 = English'
    PANE=$name keys "${LANGUAGE[$name]}"
done
for name in "${CASES[@]}"; do
    PANE=$name wait_for "Gotta blast 'em all" 60
done
sleep 0.3
for name in "${CASES[@]}"; do
    case $name in
        exit) PANE=$name keys Up; sleep 0.2; PANE=$name keys Enter ;;
        *) PANE=$name keys Enter ;;
    esac
done
for name in corrupt_en corrupt_es stop; do
    PANE=$name wait_for 'STAGE SELECT|ELIJA EL ESCENARIO'
    sleep 0.2
    [ "$name" = stop ] && { PANE=$name keys Right; sleep 0.2; }
    PANE=$name keys Enter
done

# last_words NAME STATUS TEXT: the game ended with STATUS, and the line above the
# status the shell echoed is TEXT.
last_words() {
    local PANE=$1 PANE_DIR="$WORK/$1" above
    PANE=$1 wait_for "^exit=$2\$"
    modes_restored
    above="$(pane -J | grep -B1 -x "exit=$2" | head -n 1)"
    [ "$above" = "$3" ] || fail "the line above the status is '$above', not '$3'"
}

last_words missing_en 1 "KORVAX.MAP not found."
last_words missing_es 1 "Archivo KORVAX.MAP ausente."
last_words corrupt_en 1 "KORVAX.MAP is corrupt."
last_words corrupt_es 1 "Formato de KORVAX.MAP incorrecto."
[ -e "$WORK/missing_en/KORVAX.MAP" ] && fail "the existence test left a file behind"

# Found nowhere: stderr names every folder tried, in order, above the screen's last word.
tried="$(PANE=missing_en pane -J | grep -n '^zandrovia: no KORVAX.MAP in ')"
[[ "$tried" == *":zandrovia: no KORVAX.MAP in $WORK/missing_en, $WORK/.local/share/zandrovia, /usr/local/share/zandrovia, /usr/share/zandrovia"* ]] ||
    PANE=missing_en fail "stderr did not name the folders tried: '$tried'"
message="$(PANE=missing_en pane -J | grep -n -x 'KORVAX.MAP not found.' | cut -d: -f1)"
[ "${tried%%:*}" -lt "$message" ] || PANE=missing_en fail "the folders tried came after the screen's text"

# Exit clears the screen: the shell's line follows the command at once.
PANE=exit wait_for '^exit=0$'
PANE=exit PANE_DIR="$WORK/exit" modes_restored
above="$(PANE=exit pane -J | grep -B1 -x 'exit=0' | head -n 1)"
[[ "$above" == *'echo "exit=$status"' ]] || PANE=exit fail "Exit left '$above' behind"

# An error stop: its line on stderr, and nothing of the screen it stopped on.
last_words stop 3 "zandrovia: error 62 (Input past end of file) in loadStage: KORVAX.MAP ends before stage 2"
PANE=stop pane | grep -q 'STAGE SELECT' && PANE=stop fail "the error stop left its screen behind"
echo "last screen: ok"
