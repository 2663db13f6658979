#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The install and the Debian package of the build these tests run in: every file in its
# place, the desktop files, metainfo and manual pages valid, lintian without errors, and
# the packaged game, unpacked into a folder of its own, reaching the stage selection.
set -euo pipefail
build="$ZANDROVIA_BUILD_DIR"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli groff lintian dpkg-deb cpack; do
    command -v "$tool" > /dev/null || { echo "SKIP: no $tool"; exit 77; }
done

DESTDIR="$work/dest" cmake --install "$build" --prefix /usr > /dev/null
usr="$work/dest/usr"
expected=(bin/zandrovia bin/zandrovia-stage bin/zandrovia-tournament bin/zandrovia-server
          share/zandrovia/KORVAX.MAP share/zandrovia/stages/01_open_field.grid
          share/man/man6/zandrovia.6.gz share/man/man6/zandrovia-stage.6.gz
          share/applications/zandrovia.desktop share/applications/zandrovia-window.desktop
          share/metainfo/org.example.zandrovia.metainfo.xml
          share/bash-completion/completions/zandrovia share/bash-completion/completions/zandrovia-stage
          share/doc/zandrovia/copyright share/doc/zandrovia/changelog.Debian.gz)
for size in 16 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x$size/apps/zandrovia.png"); done
[ -f "$ZANDROVIA_WEB_DIR/index.html" ] && expected+=(share/zandrovia/web/index.html share/zandrovia/web/zandrovia.wasm)
for file in "${expected[@]}"; do [ -s "$usr/$file" ] || fail "the install lacks $file"; done
[ "$(ls "$usr/share/zandrovia/stages" | wc -l)" -eq "$(ls "$ZANDROVIA_SOURCE_DIR"/data/stages/*.grid | wc -l)" ] ||
    fail "not every stage source is installed"
! grep -q '^Path=' "$usr"/share/applications/*.desktop || fail "a desktop entry still names a folder to start in"
head -c 8 "$usr/share/icons/hicolor/16x16/apps/zandrovia.png" | cmp -s - <(printf '\x89PNG\r\n\x1a\n') ||
    fail "the icon is not a PNG file"

desktop-file-validate "$usr"/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$usr"/share/metainfo/*.xml > "$work/appstream.txt" 2>&1 ||
    fail "appstreamcli: $(cat "$work/appstream.txt")"
for page in "$usr"/share/man/man6/*.6.gz; do
    warnings=$(zcat "$page" | groff -man -ww -z -t 2>&1)
    [ -z "$warnings" ] || fail "groff on $(basename "$page"): $warnings"
done
bash -n "$usr/share/bash-completion/completions/zandrovia" || fail "the completion is not valid bash"

# The package, from this build's own install.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" > "$work/cpack.txt" 2>&1 || fail "cpack: $(cat "$work/cpack.txt")"
deb=$(ls "$work"/deb/zandrovia_*_*.deb)
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "zandrovia_${version}_$(dpkg-deb -f "$deb" Architecture).deb" ] || fail "package named $deb"
dpkg-deb -f "$deb" Built-Using | grep -q '^unifont (= ' || fail "no Built-Using: unifont"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "no dependencies from the shared libraries"
lintian --fail-on error "$deb" > "$work/lintian.txt" 2>&1 || fail "lintian: $(cat "$work/lintian.txt")"

dpkg-deb -x "$deb" "$work/root"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$work/root/usr/share/doc/zandrovia/copyright" || fail "the copyright file is not machine-readable"
grep -q 'License: GPL-2+' "$work/root/usr/share/doc/zandrovia/copyright" || fail "the copyright file names no GPL-2+"
grep -q 'Paul Hardy' "$work/root/usr/share/doc/zandrovia/copyright" || fail "the copyright file does not name the glyphs' authors"
printf 'key 1\nwait Start\nkey Enter\nwait STAGE SELECT\n' > "$work/select.script"
(cd "$work/root/usr/share/zandrovia" && "$work/root/usr/bin/zandrovia" --headless --script "$work/select.script") \
    > "$work/run.txt" 2>&1 || fail "the packaged game did not reach the stage selection: $(cat "$work/run.txt")"

# Started from an empty folder, the packaged game finds its stages through the data
# folders, and --data plays a stage file of one's own; no file of the home is read.
game="$work/root/usr/bin/zandrovia"
mkdir "$work/empty" "$work/home" "$work/own"
packaged() {
    (cd "$work/empty" && env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
        XDG_DATA_DIRS="$work/root/usr/share" "$game" "$@")
}
packaged --headless --script "$work/select.script" > "$work/found.txt" 2>&1 ||
    fail "from an empty folder the packaged game found no stages: $(cat "$work/found.txt")"
"$work/root/usr/bin/zandrovia-stage" unpack "$work/root/usr/share/zandrovia/KORVAX.MAP" 2 > "$work/own/only.grid"
"$work/root/usr/bin/zandrovia-stage" pack "$work/own/only.grid" > "$work/own/KORVAX.MAP"
printf 'key 1\nwait Start\nkey Enter\nwait STAGE SELECT\nscreen\nkey Enter\nwait HOW MANY PLAYERS\nkey 2\nrun 3\nscreen\n' \
    > "$work/own.script"
packaged --data "$work/own" --headless --seed 1 --script "$work/own.script" > "$work/own.txt" 2>&1 ||
    fail "--data did not play the stage file given: $(cat "$work/own.txt")"
(cd "$work/own" && env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" "$game" --headless --seed 1 \
    --script "$work/own.script") > "$work/own_here.txt" 2>&1
cmp -s "$work/own.txt" "$work/own_here.txt" || fail "--data DIR plays otherwise than the same file in the working folder"
[ "$("$game" --version)" = "zandrovia $version" ] || fail "--version says '$("$game" --version)', the package $version"
echo "package: $(basename "$deb"), $(wc -l < "$work/lintian.txt") lintian lines, none an error"
