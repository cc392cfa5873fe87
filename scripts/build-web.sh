#!/usr/bin/env bash
# Builds the browser page with Debian's emscripten into build-web/site/ (or the folder
# given): index.html and every file it loads, ready for any static web server. The
# page's icons are drawn by the desktop's icon tool, a host program: the one given, or one
# built here in BUILD_DIR/host.
#   build-web.sh [BUILD_DIR [ICON_TOOL]]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-web}
icons=${2:+$(realpath "$2")}
if [ -z "$icons" ]; then
  cmake -S . -B "$build/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build/host" --target tonquill-icons
  icons=$(realpath "$build/host/desktop/tonquill-icons")
fi
# Debian's emscripten runs its JavaScript tools on the system's Node, which may find
# Debian's acorn only here.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
if [ ! -f "$build/CMakeCache.txt" ]; then
  emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DTONQUILL_ICON_TOOL="$icons" >/dev/null
else
  cmake "$build" -DTONQUILL_ICON_TOOL="$icons" >/dev/null
fi
cmake --build "$build"
