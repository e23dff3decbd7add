#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into build/, with warnings as errors. Run by run.sh and test.sh. It
# installs nothing: when a package is missing it says which, and how to install them.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
missing="$("$root/scripts/missing-packages.sh")"
if [ -n "$missing" ]; then
  echo "setup.sh: missing packages: $missing" >&2
  echo "setup.sh: install them with: scripts/install-dependencies.sh" >&2
  exit 1
fi
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANTO_WERROR=ON >/dev/null
cmake --build "$root/build" -j "$(nproc)"
