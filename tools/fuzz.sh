#!/usr/bin/env bash
# Runs one libFuzzer target for a while: tools/fuzz.sh TARGET SECONDS [libFuzzer options...]
# Targets: scene_text scene_mutation colour store image zip. Builds with clang into build-fuzz/.
# New inputs collect in build-fuzz/corpus/TARGET; a failing input is written to
# build-fuzz/findings/TARGET/ and belongs in fuzz/corpus/TARGET/ once its fault is fixed.
# FUZZ_JOBS=N runs N processes at once (libFuzzer's -fork), default 1.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: tools/fuzz.sh TARGET SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target=$1 seconds=$2
shift 2
case "$target" in
  scene_text|scene_mutation|colour|store|image|zip) ;;
  *) echo "fuzz.sh: unknown target '$target' (scene_text, scene_mutation, colour, store, image, zip)" >&2; exit 2 ;;
esac
case "$seconds" in
  ''|*[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac
scripts/deps.sh --fuzz
dir=build-fuzz
if [ ! -f "$dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUSGAME_FUZZ=ON -DBUSGAME_TESTS=OFF -DBUSGAME_BENCH=OFF >/dev/null
fi
cmake --build "$dir" -j "${BUILD_JOBS:-6}" --target "fuzz_$target"
mkdir -p "$dir/corpus/$target" "$dir/findings/$target"
fork_opt=()
if [ "${FUZZ_JOBS:-1}" -gt 1 ]; then fork_opt=(-fork="$FUZZ_JOBS"); fi
exec "$dir/fuzz/fuzz_$target" -max_total_time="$seconds" "${fork_opt[@]}" -timeout=20 \
  -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$dir/findings/$target/" \
  "$@" "$dir/corpus/$target" "fuzz/corpus/$target"
