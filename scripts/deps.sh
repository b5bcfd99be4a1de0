#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when some are missing.
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config
      libgtest-dev libgmock-dev libbenchmark-dev
      libsqlite3-dev nlohmann-json3-dev libglm-dev librecast-dev
      libcurl4-openssl-dev libzip-dev libpng-dev libturbojpeg0-dev libcpp-httplib-dev
      python3
      libsdl2-dev libgles-dev libegl-dev libstb-dev fonts-dejavu-core
      libgl1-mesa-dri libegl-mesa0 libgles2 xvfb xdotool glslang-tools sox
      dpkg-dev appstream desktop-file-utils)
# The libFuzzer build (tools/fuzz.sh) also needs clang and its fuzzer runtime.
if [ "${1:-}" = "--fuzz" ]; then PKGS+=(clang libclang-rt-14-dev); fi
# The browser build (web.sh): the compiler, its JavaScript optimiser's parser, the browser its tests
# drive, and the tools that unpack and prepare Debian's library sources for it.
if [ "${1:-}" = "--web" ]; then PKGS+=(emscripten node-acorn chromium dpkg-dev tcl); fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
# The browser build compiles its libraries from Debian's sources: a deb-src entry beside each of
# the system's deb entries, made once, named after this game.
if [ "${1:-}" = "--web" ] && ! apt-get indextargets --format '$(IDENTIFIER)' 2>/dev/null | grep -qx Sources; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  src=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && src+="$(sed -n 's/^Types:.*\bdeb\b.*$/Types: deb-src/;p' "$f")"$'\n\n'
  done
  if [ -n "$src" ]; then
    printf '%s' "$src" | $SUDO tee /etc/apt/sources.list.d/busgame-web-src.sources >/dev/null
  fi
  lines=""
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    if [ -f "$f" ]; then lines+="$(sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f")"; fi
  done
  if [ -n "$lines" ]; then
    printf '%s\n' "$lines" | $SUDO tee /etc/apt/sources.list.d/busgame-web-src.list >/dev/null
  fi
  $SUDO apt-get update -qq
fi
