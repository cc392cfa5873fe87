#!/usr/bin/env bash
# Installs the Debian packages Tonquill needs, and only those that are missing. Without
# root or sudo, or off Debian, it names them.
#   install-deps.sh run   what building and running need (make run)
#   install-deps.sh web   what building the browser page needs (make web)
#   install-deps.sh deb   what building the Debian package needs (make deb)
#   install-deps.sh       all of those, and what the tests and benchmarks add (make test, make bench)
set -euo pipefail

run_packages=(
  cmake ninja-build g++ pkg-config make
  libsdl2-dev libx11-dev libwayland-dev libasound2-dev libpulse-dev libpng-dev libsndfile1-dev
)
# The page's icons are drawn by a host build of the desktop's icon tool.
web_packages=(
  cmake ninja-build make emscripten "${run_packages[@]}"
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libseccomp-dev
  clang libclang-rt-dev clang-tidy
  xvfb xdotool x11-apps x11-utils pulseaudio pulseaudio-utils openbox
  python3 python3-mido python3-pil
  desktop-file-utils appstream shared-mime-info libglib2.0-bin man-db groff-base
  dpkg-dev file lintian graphviz
  chromium firefox-esr python3-websocket weston libdecor-0-plugin-1-cairo
)
# CPack's package reads the libraries' dependencies with dpkg-shlibdeps.
deb_packages=(
  "${run_packages[@]}" dpkg-dev file
)
case "${1:-all}" in
  run) packages=("${run_packages[@]}") ;;
  deb) packages=("${deb_packages[@]}") ;;
  web) packages=("${web_packages[@]}") ;;
  all) packages=("${run_packages[@]}" "${web_packages[@]}" "${test_packages[@]}") ;;
  *) echo "Usage: $0 [run|web|deb|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "Tonquill needs these Debian packages (or your system's equivalents): ${missing[*]}" >&2
  exit 1
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo)
else
  echo "Tonquill needs these packages; install them as root with:" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
install() { "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; }
if [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -e lock -e partial)" ] || ! install; then
  "${as_root[@]}" apt-get update
  install
fi
