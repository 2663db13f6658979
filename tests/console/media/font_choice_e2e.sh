#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The glyphs of screen pictures: built in by default (the same picture as the installed
# unifont gives), another font through ZANDROVIA_FONT, and a clear error for a font that
# cannot be read.
set -u
[ -x "${ZANDROVIA:-}" ] || exit 77
[ -r /usr/share/unifont/unifont.hex ] || { echo "skipped: unifont is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

printf 'wait 2 = Español\npng shot.png\n' > first.script
picture() {  # picture NAME [FONT]: the first screen's png with ZANDROVIA_FONT=FONT (unset without)
    rm -f shot.png
    if [ $# -eq 2 ]; then ZANDROVIA_FONT=$2 "$ZANDROVIA" --headless --script first.script > /dev/null 2> err.txt
    else env -u ZANDROVIA_FONT "$ZANDROVIA" --headless --script first.script > /dev/null 2> err.txt; fi || fail "$1: status $? ($(cat err.txt))"
    mv shot.png "$1.png"
}
# A font with nothing but a solid "2": every other code falls back to the box.
printf '0032:FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\n' > tiny.hex

picture built-in
picture installed /usr/share/unifont/unifont.hex
picture tiny "$work/tiny.hex"
cmp -s built-in.png installed.png || fail "the built-in glyphs draw otherwise than the installed unifont"
cmp -s built-in.png tiny.png && fail "ZANDROVIA_FONT was not read"

ZANDROVIA_FONT=$work/missing.hex "$ZANDROVIA" --headless --script first.script > /dev/null 2> err.txt &&
    fail "an unreadable ZANDROVIA_FONT still gave status 0"
grep -q "cannot read the font $work/missing.hex" err.txt || fail "no clear font error: $(cat err.txt)"
exit 0
