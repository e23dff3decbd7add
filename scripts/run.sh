#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Brevanto and opens it with the files and folders given.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-dependencies.sh"
"$root/scripts/setup.sh"
exec "$root/build/brevanto/brevanto" "$@"
