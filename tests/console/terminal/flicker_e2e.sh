#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Loops that rewrite cells without waiting are seen as they run: the logo's maker line
# runs through its colours, and the keyboard configuration's marker flickers red and
# white. Each is sampled every 40 ms for 2.5 s from the pane's colours.
. "$(dirname "$0")/tmux_helpers.sh"

# foreground_at PATTERN GLYPH: the 24-bit foreground (R;G;B) of the first GLYPH on the
# pane's line whose text matches PATTERN, following the pane's colour changes.
foreground_at() {
    pane -e | awk -v pattern="$1" -v glyph="$2" '
        { text = $0; gsub(/\033\[[0-9;]*m/, "", text) }
        text !~ pattern { next }
        {
            fg = "default"
            line = $0
            gsub(/\033\[/, "\001", line)
            n = split(line, pieces, "\001")
            for (i = 1; i <= n; i++) {
                piece = pieces[i]
                if (i > 1) {
                    end = index(piece, "m")
                    count = split(substr(piece, 1, end - 1), p, ";")
                    for (j = 1; j <= count; j++) {
                        if (p[j] == "" || p[j] == "0" || p[j] == "39") fg = "default"
                        else if (p[j] == "38" && p[j + 1] == "2") { fg = p[j + 2] ";" p[j + 3] ";" p[j + 4]; j += 4 }
                        else if (p[j] == "48" && p[j + 1] == "2") j += 4
                        else if ((p[j] == "38" || p[j] == "48") && p[j + 1] == "5") j += 2
                    }
                    piece = substr(piece, end + 1)
                }
                if (index(piece, glyph) > 0) { print fg; exit }
            }
        }'
}

# sample PATTERN GLYPH: the distinct foregrounds seen over 2.5 s, one a line.
sample() {
    for _ in $(seq 62); do
        foreground_at "$1" "$2"
        sleep 0.04
    done | sort -u
}

start_pane 100 30
run_game COLORTERM=truecolor
wait_for '1 = English'
keys 1
wait_for 'Q U O R V E N T' 40
# The line is written in colours 0..8 only, so every colour seen is one of them.
seen="$(sample 'Q U O R V E N T' Q | grep -v default)"
[ "$(echo "$seen" | grep -c .)" -ge 4 ] || fail "the maker line showed fewer than four colours: $(echo $seen)"

wait_for "Gotta blast 'em all" 40
sleep 0.3
keys Down
sleep 0.2
keys Enter
wait_for 'KEYBOARD'
seen="$(sample '│►' '►')"
echo "$seen" | grep -qx '170;0;0' || fail "the marker never showed red: $(echo $seen)"
echo "$seen" | grep -qx '255;255;255' || fail "the marker never showed white: $(echo $seen)"

keys Escape
exit_by_menu
