#!/usr/bin/env bash
# The Debian package: cpack builds it from this build folder, lintian passes it with no
# error, and its dependencies are the shared libraries the programs link.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/*.deb)

status=0
# lintian exits non-zero on an error; its warnings are shown but pass.
lintian --tag-display-limit 0 "$deb" || status=1

depends=$(dpkg-deb --field "$deb" Depends)
for lib in libsdl2-2.0-0 libpng16-16 libsndfile1 libc6; do
  if [[ ",$depends," != *", $lib "* && ",$depends," != *",$lib "* ]]; then
    echo "Depends lacks $lib: $depends"
    status=1
  fi
done

contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/tonquill ./usr/bin/tonquill-export ./usr/share/doc/tonquill/copyright \
  ./usr/share/mime/packages/tonquill.xml ./usr/share/man/man1/tonquill.1.gz; do
  grep -q " $path\$" <<<"$contents" || { echo "the package lacks $path"; status=1; }
done
exit $status
