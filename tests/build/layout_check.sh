#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The C++ files are laid out as .clang-format says: clang-format over the tree changes
# nothing. Tables laid out by hand sit between "clang-format off" and "on" comments.
set -uo pipefail
cd "${ZANDROVIA_SOURCE_DIR:?}" || exit 1
format=$(command -v clang-format-19) || { echo "skipped: clang-format-19 is not installed"; exit 77; }
if [ -d .git ] && command -v git >/dev/null; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find src tests bench fuzz tools cmake -name '*.cpp' -o -name '*.h' | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no C++ file found"; exit 1; }
unlaid=()
for file in "${files[@]}"; do
    "$format" --dry-run --Werror "$file" >/dev/null 2>&1 || unlaid+=("$file")
done
if [ ${#unlaid[@]} -gt 0 ]; then
    echo "FAIL: clang-format-19 would change ${#unlaid[@]} file(s); run it on them:"
    printf '  %s\n' "${unlaid[@]}"
    exit 1
fi
echo "layout: ${#files[@]} files as .clang-format lays them out"
