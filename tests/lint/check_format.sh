#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it
# with the committed .clang-format; names each such file.
# Usage: check_format.sh SOURCE_ROOT [CLANG_FORMAT]
set -uo pipefail
root=$1
format=${2:-clang-format}
cd "$root" || exit 1
mapfile -t files < <(find app window probe support resources kit tools clients tests bench fuzz \
  \( -name '*.cpp' -o -name '*.h' \) -type f 2>/dev/null | sort)
check() {
  for f in "$@"; do
    "$format" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f: not formatted (clang-format -i $f)"
  done
}
export -f check
export format
bad=$(printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc)" bash -c 'check "$@"' _)
[ -n "$bad" ] && echo "$bad"
echo "${#files[@]} files checked"
[ -z "$bad" ]
