#!/bin/sh
# Retakes the README's pictures (docs/*.png): each is a script of a player's inputs
# (docs/shots/NAME.txt) played by the game itself with busgame --script, on a fresh data folder
# and SDL's offscreen driver. BUSGAME_BIN names the program (default build/app/busgame).
set -e
cd "$(dirname "$0")/.."
bin=${BUSGAME_BIN:-build/app/busgame}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
run() {  # NAME [more arguments for busgame]
    name=$1
    shift
    rm -rf "$tmp/data"
    if ! SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
        "$bin" --script "docs/shots/$name.txt" --data "$tmp/data" "$@" >"$tmp/$name.log" 2>&1; then
        echo "shots: docs/shots/$name.txt failed:" >&2
        tail -5 "$tmp/$name.log" >&2
        exit 1
    fi
    echo "shots: docs/shots/$name.txt done"
}
run main_menu
run garage
run level_map
run driving --scene 5
run station_stop --scene 5
