#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package twice, from two copies of the sources (the files git tracks, as
# they stand) in two different folders, the first with umask 022 and the second with umask
# 077, and compares the packages byte for byte. Exits 0 when they are the same; otherwise says
# which differ and, when diffoscope is installed, how.
#
#   scripts/reproducible-build.sh [debian|cpack|both]
#
# debian (the default) builds with `dpkg-buildpackage -us -uc -b`, as a distribution does;
# cpack with the project's own `cpack -G DEB` target; both does both. Each build takes the
# time of a whole build of the programs. Set KEEP=1 to keep the builds' folders.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
what="${1:-debian}"
case "$what" in
  debian|cpack|both) ;;
  *) echo "usage: $0 [debian|cpack|both]" >&2; exit 2 ;;
esac
work="$(mktemp -d "${TMPDIR:-/tmp}/brevanto-reproducible.XXXXXX")"
[ "${KEEP:-}" = 1 ] || trap 'rm -rf "$work"' EXIT
# Both builds take their times from the commit; a copy of the sources is no git checkout.
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)"
export SOURCE_DATE_EPOCH
# No cache of compiler results may stand between the two builds.
export CCACHE_DISABLE=1

# build FOLDER UMASK: the sources copied into FOLDER/src (their files made under UMASK, as a
# checkout under that umask makes them), built there, the packages in FOLDER/packages.
build() {
  folder="$1"
  mkdir -p "$folder/src" "$folder/packages"
  (
    umask "$2"
    git -C "$root" ls-files -z | (cd "$root" && tar --null -T - -cf -) |
      tar --no-same-permissions --no-same-owner -xf - -C "$folder/src"
    cd "$folder/src"
    if [ "$what" != debian ]; then
      cmake -S . -B cpack-build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
      cmake --build cpack-build
      cpack -G DEB -B "$folder/cpack" --config cpack-build/CPackConfig.cmake >/dev/null
      mv "$folder"/cpack/*.deb "$folder/packages/"
    fi
    if [ "$what" != cpack ]; then
      dpkg-buildpackage -us -uc -b
      mv "$folder"/*.deb "$folder/packages/"
      mv "$folder"/*.ddeb "$folder/packages/" 2>/dev/null || true
    fi
  ) > "$folder.log" 2>&1 || { echo "the build in $folder failed:" >&2; tail -n 30 "$folder.log" >&2; exit 1; }
}

first="$work/first/brevanto"
# A path of other length and depth; without blanks, which dpkg-buildflags would not map away.
second="$work/second/elsewhere/brevanto-copy"
echo "building in $first with umask 022"
build "$first" 022
echo "building in $second with umask 077"
build "$second" 077

status=0
count=0
for package in "$first"/packages/*; do
  name="$(basename "$package")"
  count=$((count + 1))
  if cmp -s "$package" "$second/packages/$name"; then
    echo "same: $name ($(sha256sum < "$package" | cut -c1-16)...)"
  else
    status=1
    echo "DIFFERENT: $name" >&2
    if command -v diffoscope >/dev/null; then
      diffoscope "$package" "$second/packages/$name" >&2 || true
    fi
  fi
done
[ "$count" -gt 0 ] && [ "$(ls "$second/packages" | wc -l)" -eq "$count" ] || { echo "the two builds made different packages" >&2; exit 1; }
[ "$status" -eq 0 ] && echo "reproducible: the $count packages of both builds are the same bytes"
exit "$status"
