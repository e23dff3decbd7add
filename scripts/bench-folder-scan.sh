#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the folder walk on a tree of 1,000 folders holding 10,000 files, as the folder scan
# and drops do it. Builds into build-bench/ unless a build folder is given.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" --target tst_add_folder >/dev/null
for run in 1 2 3; do
  "$build/tests/tst_add_folder" walkOfALargeTree | grep "walk of"
done
