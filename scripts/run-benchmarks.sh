#!/usr/bin/env bash
# Runs every benchmark program and the real-window probe, each against its target.
set -euo pipefail
build=${1:-build}
status=0
for bench in "$build"/bench/*_bench; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" --benchmark_counters_tabular=true || status=1
done
if [ -x tests/window/probe.sh ]; then
  echo "== real-window probe"
  tests/window/probe.sh "$build" || status=1
fi
exit $status
