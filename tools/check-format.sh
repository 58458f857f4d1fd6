#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from what the root .clang-format makes of it.
# "tools/check-format.sh --fix" rewrites the files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.c' '*.cpp' '*.h' '*.hpp')
[ ${#files[@]} -gt 0 ] || exit 0
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! clang-format --dry-run --Werror "${files[@]}" 2>"$report"; then
    grep -E '^[^ ].*: (error|warning):' "$report" | cut -d: -f1 | sort -u |
        sed 's/^/format: differs from .clang-format: /' >&2
    echo "format: run tools/check-format.sh --fix" >&2
    exit 1
fi
