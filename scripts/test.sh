#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Brevanto and runs every test.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-dependencies.sh"
"$root/scripts/setup.sh"
cd "$root/build"
exec ctest --output-on-failure -j "$(nproc)"
