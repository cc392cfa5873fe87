#!/usr/bin/env bash
# The real program's CPU use (idle, recording, playback, text entry, the mouse moving; at
# window scales 1 and 3 with both renderers), its start-up time and its key-to-tone
# latency, measured in a private X server against their targets.   tests/window/probe.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
here=$(dirname "$0")
exec python3 "$here/probe.py" --program "$build/tonquill" \
  --reference-tool "$build/tests/window/window_reference" \
  --latency-reference "$build/tests/window/latency_reference" \
  --startup-reference "$build/tests/window/startup_reference"
