#!/usr/bin/env bash
# Builds the game and runs it. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# Its own folder, so switching between playing and testing never rebuilds everything.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --target busgame
if [ $# -eq 0 ]; then set -- --headless --scene 0 --frames 600; fi
exec build-release/app/busgame "$@"
