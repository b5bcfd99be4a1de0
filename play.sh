#!/usr/bin/env bash
# Builds the game and plays it in a window. Extra arguments go to the game (see --help).
# With no display it says so and runs the game headless instead.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# Its own folder, so switching between playing and testing never rebuilds everything.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --target busgame busgame-headless
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "play.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset); the autopilot plays level 1 headless instead"
  HEADLESS_RUN=(--headless --autoplay --level 0)
  exec build-release/app/busgame-headless "${HEADLESS_RUN[@]}"
fi
exec build-release/app/busgame "$@"
