#!/usr/bin/env bash
# Runs a benchmark program very briefly and fails if any case could not run: a benchmark that
# errors out measures nothing.
set -uo pipefail
out=$("$1" --benchmark_min_time=0.01 2>&1)
rc=$?
echo "$out"
[ $rc -eq 0 ] || exit $rc
! grep -q "ERROR OCCURRED" <<<"$out"
