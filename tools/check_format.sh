#!/usr/bin/env bash
# Fails when a C++ file under src/, tests/ or bench/ differs from what the repository's
# .clang-format makes of it, and names those files. With --fix it rewrites them instead.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
clang_format=${CLANG_FORMAT:-clang-format}
mapfile -t files < <(find src tests bench \( -name '*.cpp' -o -name '*.hpp' \) -type f | sort)
if [ "${1:-}" = "--fix" ]; then
    exec "$clang_format" -i "${files[@]}"
fi
report=$("$clang_format" --dry-run --Werror "${files[@]}" 2>&1)
status=$?
if [ $status -ne 0 ]; then
    echo "$report" | grep -oE '^[^:]+\.(cpp|hpp)' | sort -u | sed 's/^/not formatted: /'
    exit 1
fi
echo "format check: ${#files[@]} files formatted"
