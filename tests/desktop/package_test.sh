#!/usr/bin/env bash
# The Debian package: built as Debian builds its own (scripts/build-deb.sh), lintian
# passes it with no error and no missing hardening, and its dependencies are the shared
# libraries the programs link.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

deb=$("$source_dir/scripts/build-deb.sh" "$out/build" 2>"$out/build.log") || { cat "$out/build.log"; exit 1; }

status=0
# lintian exits non-zero on an error; its warnings are shown but pass. Its info tags are
# listed too, since that is where a build without Debian's hardening shows.
lintian --display-info --tag-display-limit 0 "$deb" | tee "$out/lintian.log" || status=1
if grep -q 'hardening-no-' "$out/lintian.log"; then
  echo "the package lacks Debian's hardening"
  status=1
fi

depends=$(dpkg-deb --field "$deb" Depends)
for lib in libsdl2-2.0-0 libpng16-16 libsndfile1 libc6; do
  if [[ ",$depends," != *", $lib "* && ",$depends," != *",$lib "* ]]; then
    echo "Depends lacks $lib: $depends"
    status=1
  fi
done

contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/tonquill ./usr/bin/tonquill-export ./usr/bin/tonquill-import ./usr/share/doc/tonquill/copyright \
  ./usr/share/mime/packages/tonquill.xml ./usr/share/man/man1/tonquill.1.gz; do
  grep -q " $path\$" <<<"$contents" || { echo "the package lacks $path"; status=1; }
done
exit $status
