#!/usr/bin/env bash
# The rules a machine checks: clang-tidy's names and function complexity (.clang-tidy)
# over every source of the programs, the layering of the includes and their circles,
# each shared fact written once, and the design document's claims.
#   lint.sh [BUILD-DIR]    a configured build with compile_commands.json; default build/
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
report=$(mktemp)
trap 'rm -f "$report"' EXIT

# The browser's sources are compiled by emscripten, outside this build's database.
git ls-files --cached --others --exclude-standard -- '*.cpp' \
  | grep -E '^(shell|tune|tunefile|screen|platform|tools|desktop)/' | grep -v '^platform/web/' \
  | xargs -P "$(nproc)" -n 8 clang-tidy -p "$build" --quiet >"$report" 2>/dev/null
tidy=$?
status=0
if [ $tidy -ne 0 ] || grep -qE 'warning:|error:' "$report"; then
  grep -E 'warning:|error:' "$report" | sort -u || cat "$report"
  status=1
fi
/usr/bin/python3 scripts/check_includes.py || status=1
/usr/bin/python3 scripts/check_facts.py || status=1
exit $status
