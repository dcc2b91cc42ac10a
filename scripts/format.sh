#!/usr/bin/env bash
# Formats our sources with the house .clang-format (--check only reports).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files '*.h' '*.cpp')
else
    # An exported tree without git: the same files, found in the source folders.
    files=$(find common trilhora groovana tests bench fuzz -name node_modules -prune -o \( -name '*.h' -o -name '*.cpp' \) -type f -print | sort)
fi
if [ "${1:-}" = "--check" ]; then
    clang-format --dry-run --Werror $files
else
    clang-format -i $files
fi
