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
