#!/usr/bin/env bash
# Installs what the two builds, the Wine bench and the tests need, on Debian 12 as root.
# Only packages that are missing are installed, so a prepared machine is left alone.
set -euo pipefail

packages=(
    cmake ninja-build g++ make pkg-config python3
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev
    nlohmann-json3-dev zlib1g-dev libssl-dev libicu-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    wine wine64 xvfb xauth x11-utils fonts-wqy-microhei imagemagick unicode-data procps clang-format
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
