#!/bin/sh
# Builds Brevanto (installing what is missing) and runs every test.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cd "$root/build"
exec ctest --output-on-failure -j "$(nproc)"
