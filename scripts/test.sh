#!/usr/bin/env bash
# Installs what is missing, builds both presets and runs every test: natively (ASan + UBSan)
# and the Windows build under Wine on a virtual display.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh || exit 1
jobs=$(nproc 2>/dev/null || echo 4)

cmake --preset native >/dev/null || exit 1
cmake --build --preset native -j"$jobs" || exit 1
cmake --preset windows >/dev/null || exit 1
cmake --build --preset windows -j"$jobs" || exit 1

# shellcheck source=scripts/wine-env
. scripts/wine-env
vellora_wine_setup
trap vellora_wine_stop EXIT

status=0
echo "== native tests"
ctest --preset native || status=1
echo "== Windows tests under Wine"
ctest --preset windows || status=1
exit $status
