#!/usr/bin/env bash
# Builds and runs the whole test suite. --sanitize runs it under ASan+UBSan in its own build folder.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
dir=build SAN=OFF TYPE=RelWithDebInfo
BENCH=ON
# The sanitizer run checks the code, not its speed: it leaves out the benchmarks, which the
# plain run builds and smoke-runs.
# It is optimised lightly (-O1, as the sanitizers' authors advise): asserts stay on, and whole
# levels played under it take half the time they take unoptimised.
OPT=()
# Sources compile in batches (cmake/Unity.cmake): the shared headers are parsed once a batch.
UNITY=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)
if [ "${1:-}" = "--sanitize" ]; then dir=build-san SAN=ON TYPE=Debug BENCH=OFF OPT=(-DCMAKE_CXX_FLAGS_DEBUG=-O1); fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=$TYPE -DBUSGAME_SANITIZE=$SAN -DBUSGAME_BENCH=$BENCH "${OPT[@]}" "${UNITY[@]}" >/dev/null
cmake --build "$dir"
jobs=$(nproc)
# Mesa's software GL (the desktop tests' windows) starts a drawing thread per processor of the
# machine, not of this run: pinned to fewer cores its frames wait on threads that cannot run
# (a 2-core run drew the garage test in 32 s of wall time with them, 17 s with two).
export LP_NUM_THREADS=${LP_NUM_THREADS:-$jobs}
# Two tests more than cores, as ninja does: some tests wait on a child program, a server or a
# background load, and a core left idle meanwhile is time lost (a 2-core sanitizer suite ran in
# 304 s instead of 339).
ctest --test-dir "$dir" --output-on-failure -j "$((jobs + 2))"
