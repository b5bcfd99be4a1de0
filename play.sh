#!/usr/bin/env bash
# Builds the game and plays it in a window. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# Its own folder, so switching between playing and testing never rebuilds everything.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --target busgame busgame-headless
# With no display the game itself says so and lets the autopilot play headless.
exec build-release/app/busgame "$@"
