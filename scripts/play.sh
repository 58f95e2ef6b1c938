#!/usr/bin/env bash
# Installs what is missing, builds, and starts the server and a client on the desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No desktop found: DISPLAY (or WAYLAND_DISPLAY) is not set. Start the programs from a desktop session." >&2
    exit 1
fi
bash scripts/install-deps.sh --desktop
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIDPLAY_BUILD_TESTS=OFF -DGRIDPLAY_BUILD_BENCH=OFF
cmake --build build -j"$(nproc)" --target gridhost gridguest
./build/server/gridhost &
server=$!
sleep 1
# Both main windows open at the same place; put the client beside the server.
./build/client/gridguest -geometry +640+12 &
client=$!
wait "$server" "$client"
