#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints, on one line, the Debian packages that the build, the program and the tests need and
# that are not installed; nothing when all are.
set -e
# The build's own (debian/control's Build-Depends, as apt names them), then what the tests and
# the scripts run.
packages="cmake ninja-build pkgconf qt6-base-dev qt6-multimedia-dev libtag1-dev libseccomp-dev libebur128-dev libmpg123-dev sox libsox-fmt-mp3
  g++ dpkg-dev ffmpeg lame mpg123 fonts-liberation xvfb xauth dbus-bin dbus-daemon python3-minimal
  desktop-file-utils appstream file parallel rsync acl lintian zsh fish exfat-fuse exfatprogs ntfs-3g
  debhelper pulseaudio pulseaudio-utils"
missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
echo "${missing# }"
