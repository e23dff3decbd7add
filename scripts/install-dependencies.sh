#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs with apt-get (through sudo when not run as root) what the build, the program and the
# tests need and is missing. run.sh and test.sh run it first; no build installs anything itself.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
missing="$("$root/scripts/missing-packages.sh")"
[ -n "$missing" ] || exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: $missing"
$sudo apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing
