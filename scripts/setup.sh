#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the build, the program and the tests need when it is missing, then
# configures and builds into build/. Run by run.sh and test.sh.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
packages="cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libtag1-dev libseccomp-dev libebur128-dev libmpg123-dev sox libsox-fmt-mp3 ffmpeg lame mpg123 fonts-liberation xvfb xauth dbus-bin dbus-daemon python3-minimal desktop-file-utils appstream dpkg-dev file parallel rsync acl lintian zsh fish exfat-fuse exfatprogs ntfs-3g"
missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
if [ -n "$missing" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing:$missing"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing
fi
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)"
