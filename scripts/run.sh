#!/usr/bin/env bash
# Installs what is missing, builds vellora.exe and starts it under Wine.
# With a display: the dock runs on it until it is closed. Without one: a timed run on a virtual
# display that prints the run report and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target vellora -j"$(nproc 2>/dev/null || echo 4)"
exe=build/windows/bin/vellora.exe
out=build/run
mkdir -p "$out"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    real_display=$DISPLAY
    # shellcheck source=scripts/wine-env
    . scripts/wine-env
    vellora_wine_setup
    export DISPLAY=$real_display
    mkdir -p "$out/data"
    # A preview on a folder of its own leaves the user's settings and a running dock alone.
    exec wine "$exe" --appearance-preview --data-dir "$(winepath -w "$PWD/$out/data")" "$@"
fi

# shellcheck source=scripts/wine-env
. scripts/wine-env
vellora_wine_setup
trap vellora_wine_stop EXIT
seconds=${VELLORA_RUN_SECONDS:-12}
rm -f "$out/report.json" "$out/screenshot.png"
data_dir=$(winepath -w "$PWD/$out/data" 2>/dev/null || echo "$PWD/$out/data")
mkdir -p "$out/data"
wine "$exe" --appearance-preview --data-dir "$data_dir" --seconds "$seconds" \
    --report "$(winepath -w "$PWD/$out/report.json")" "$@" &
pid=$!
sleep $((seconds / 2))
import -display "$DISPLAY" -window root "$out/screenshot.png" 2>/dev/null || true
set +e
wait $pid
status=$?
set -e
echo "exit status: $status"
echo "report ($out/report.json):"
cat "$out/report.json" 2>/dev/null || echo "(no report)"
echo
echo "screenshot: $out/screenshot.png"
exit $status
