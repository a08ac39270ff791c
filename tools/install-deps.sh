#!/usr/bin/env bash
# Installs every Debian package the build, the asset pipeline and the tests need.
# Safe to run again: apt skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang llvm libclang-rt-14-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri libegl-mesa0 libegl-dev libx11-dev libxinerama-dev
  libgtk-3-dev zlib1g-dev libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev libstb-dev
  libvorbis-dev libogg-dev vorbis-tools
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core
  assimp-utils libxml2-utils dpkg-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
  libz-mingw-w64-dev wine wine64 fonts-wine
  xfwm4 dbus  # the window manager the README's screenshot of the configuration dialog is taken under
)
# node and npm come with the machine; Debian's nodejs is the fallback.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
