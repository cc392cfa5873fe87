#!/usr/bin/env bash
# Runs every benchmark program, the real-window probe and the web page's probe, each
# against its target.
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
echo "== web page probe"
if scripts/build-web.sh "$build/tests/web/build" >/dev/null; then
  /usr/bin/python3 tests/web/web_probe.py --site "$build/tests/web/build/site" --export "$build/tools/tonquill-export" || status=1
else
  status=1
fi
exit $status
