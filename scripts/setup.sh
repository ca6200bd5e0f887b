#!/bin/sh
# Installs the Debian packages the build and the tests need; quick when all are there.
set -e
packages="build-essential cmake ninja-build pkg-config libsdl2-dev libx11-dev libsdl2-gfx-dev libpng-dev
  libgtest-dev libbenchmark-dev libxmp-dev imagemagick clang libclang-rt-14-dev xvfb xdotool
  desktop-file-utils groff-base zip unzip tmux libopenmpt-dev libsndfile1-dev
  libsamplerate0-dev lintian appstream openmpt123 openbox x11-utils libxtst-dev libxdamage-dev
  libxext-dev"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
