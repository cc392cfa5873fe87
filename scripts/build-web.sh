#!/usr/bin/env bash
# Builds the browser page with Debian's emscripten into build-web/site/ (or the folder
# given): index.html and every file it loads, ready for any static web server.
#   build-web.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-web}
# Debian's emscripten runs its JavaScript tools on the system's Node, which may find
# Debian's acorn only here.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
if [ ! -f "$build/CMakeCache.txt" ]; then
  emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build"
