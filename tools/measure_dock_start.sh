#!/usr/bin/env bash
# Compares the dock's start-up under Wine with the least program that puts one Direct2D frame
# in a layered window (tests/fixtures/first_frame_win.cpp): the private memory of each running
# process (the Anonymous line of /proc/<pid>/smaps_rollup, a few seconds in, while it idles) and
# the time from its start to its first pixel on the virtual display. The two run back to back,
# ROUNDS times (3 by default). Afterwards one idle preview run of 10 s reports "full_paints".
#
#   tools/measure_dock_start.sh [ROUNDS]
#
# Needs the windows preset built, a C compiler and the X11 headers (for the pixel probe).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
bin=$root/build/windows/bin
for exe in vellora.exe first_frame.exe; do
    if [ ! -f "$bin/$exe" ]; then
        echo "measure_dock_start: $bin/$exe is missing; build the windows preset" >&2
        exit 2
    fi
done
# shellcheck source=scripts/wine-env
. "$root/scripts/wine-env"
vellora_wine_setup || exit 1
work=$(mktemp -d "${TMPDIR:-/tmp}/vellora-measure.XXXXXX")
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/probe" "$root/tools/first_pixel_probe.c" -lX11 || exit 2

# Both programs draw on the bottom strip of the screen; only that strip is watched, so nothing
# Wine shows elsewhere counts as a first pixel.
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
strip=240
sample_after=6  # seconds from the start to the memory sample
idle_seconds=9  # how long each program runs

windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}

# The process that runs the named program in this Wine prefix (Wine gives it the program's
# command line).
wine_pid() {
    local name=$1 p
    for p in /proc/[0-9]*; do
        if tr '\0' ' ' 2>/dev/null <"$p/cmdline" | grep -qiF "$name" &&
            tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            echo "${p#/proc/}"
            return 0
        fi
    done
    return 1
}

# Runs one program; prints "<first pixel ms> <Anonymous kB>".
measure() {
    local name=$1
    shift
    rm -f "$work/pixel" "$work/probe.err"
    "$work/probe" 0 $((screen_h - strip)) "$screen_w" "$strip" 20000 >"$work/pixel" 2>"$work/probe.err" &
    local probe=$!
    local _
    for _ in $(seq 1 200); do
        grep -q ready "$work/probe.err" 2>/dev/null && break
        sleep 0.01
    done
    local t0
    t0=$(date +%s%N)
    # Wine's helper processes inherit the standard handles: output goes to a file.
    wine "$@" </dev/null >"$work/$name.out" 2>&1 &
    local runner=$!
    wait "$probe"
    local first=""
    if [ -s "$work/pixel" ]; then
        first=$((($(cat "$work/pixel") - t0) / 1000000))
    fi
    local left=$((t0 + sample_after * 1000000000 - $(date +%s%N)))
    if [ "$left" -gt 0 ]; then
        sleep "$(awk -v n="$left" 'BEGIN{printf "%.3f", n / 1e9}')"
    fi
    local pid anon=""
    if pid=$(wine_pid "$name"); then
        anon=$(awk '/^Anonymous:/{print $2}' "/proc/$pid/smaps_rollup")
    fi
    wait "$runner"
    echo "${first:-none} ${anon:-none}"
}

# One uncounted run of each first, so neither pays for Wine's own first start.
measure first_frame.exe "$bin/first_frame.exe" 2 >/dev/null
mkdir -p "$work/data0"
measure vellora.exe "$bin/vellora.exe" --appearance-preview \
    --data-dir "$(windows_path "$work/data0")" --seconds 2 >/dev/null

printf '%-6s %-22s %-22s %s\n' round "first_frame ms / kB" "vellora ms / kB" "difference ms / MB"
for round in $(seq 1 "$rounds"); do
    read -r ref_ms ref_kb < <(measure first_frame.exe "$bin/first_frame.exe" "$idle_seconds")
    mkdir -p "$work/data$round"
    read -r dock_ms dock_kb < <(measure vellora.exe "$bin/vellora.exe" --appearance-preview \
        --data-dir "$(windows_path "$work/data$round")" --seconds "$idle_seconds")
    diff="?"
    if [[ "$ref_ms$dock_ms$ref_kb$dock_kb" =~ ^[0-9]+$ ]]; then
        diff=$(awk -v a="$ref_ms" -v b="$dock_ms" -v c="$ref_kb" -v d="$dock_kb" \
            'BEGIN{printf "%+d ms / %+.1f MB", b - a, (d - c) / 1024}')
    fi
    printf '%-6s %-22s %-22s %s\n' "$round" "$ref_ms / $ref_kb" "$dock_ms / $dock_kb" "$diff"
done

mkdir -p "$work/idle"
wine "$bin/vellora.exe" --appearance-preview --data-dir "$(windows_path "$work/idle")" \
    --seconds 10 --report "$(windows_path "$work/idle.json")" </dev/null >"$work/idle.out" 2>&1
echo "idle 10 s preview run: $(grep -o '"full_paints": *[0-9]*' "$work/idle.json" || echo 'no report')"
