#!/usr/bin/env bash
# Builds the Debian package the way Debian builds its own: a build of its own with the
# flags dpkg-buildflags gives (hardening: fortified functions, immediate binding, PIE,
# stack protection), packed by CPack. Prints the package's path.
#   build-deb.sh [BUILD-DIR]     default build-deb/
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-deb}
# All of Debian's hardening, immediate binding included, as most of its packages ask.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$dir" >/dev/null
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/tonquill_*.deb
