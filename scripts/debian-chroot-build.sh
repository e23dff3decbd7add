#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package as a distribution does: `dpkg-buildpackage -us -uc -b` from the
# source package (the files git tracks, as they stand), by an ordinary user, in a clean Debian 12
# chroot that holds the essential packages, build-essential and the Build-Depends of
# debian/control and nothing else; then runs lintian on the result. The packages land in
# DIR (build/debian-chroot by default).
#
#   scripts/debian-chroot-build.sh [DIR]
#
# Needs root (debootstrap, mount, chroot) and the Debian archive. The chroot's base is made
# once with debootstrap and kept in $BREVANTO_CHROOT_CACHE (/var/cache/brevanto), with the
# packages apt downloads into it; each build runs in a fresh overlay of that base, which is
# thrown away afterwards.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-$root/build/debian-chroot}" && cd "${1:-$root/build/debian-chroot}" && pwd)"
cache="${BREVANTO_CHROOT_CACHE:-/var/cache/brevanto}"
mirror="${BREVANTO_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
base="$cache/bookworm-base"
if [ "$(id -u)" -ne 0 ]; then
  echo "debian-chroot-build.sh: run it as root (it uses debootstrap, mount and chroot)" >&2
  exit 2
fi
for tool in debootstrap lintian; do
  command -v "$tool" >/dev/null || { echo "debian-chroot-build.sh: $tool is missing: apt-get install $tool" >&2; exit 2; }
done

mkdir -p "$cache/apt-archives/partial"
if [ ! -d "$base" ]; then
  rm -rf "$base.tmp"
  debootstrap --variant=buildd --cache-dir="$cache/apt-archives" bookworm "$base.tmp" "$mirror"
  echo "deb $mirror bookworm main" > "$base.tmp/etc/apt/sources.list"
  chroot "$base.tmp" apt-get update -q
  mv "$base.tmp" "$base"
fi

work="$(mktemp -d /var/tmp/brevanto-chroot.XXXXXX)"
chroot="$work/root"
mkdir -p "$work/upper" "$work/work" "$chroot"
cleanup() {
  for mount in var/cache/apt/archives dev/pts dev proc; do
    mountpoint -q "$chroot/$mount" && umount -l "$chroot/$mount"
  done
  mountpoint -q "$chroot" && umount -l "$chroot"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/upper,workdir=$work/work" "$chroot"
mount -t proc proc "$chroot/proc"
mount --bind /dev "$chroot/dev"
mount --bind /dev/pts "$chroot/dev/pts"
mount --bind "$cache/apt-archives" "$chroot/var/cache/apt/archives"
cp /etc/resolv.conf "$chroot/etc/resolv.conf"

# The source package: what git tracks, owned by the user who builds it.
chroot "$chroot" useradd --create-home --user-group builder
mkdir -p "$chroot/home/builder/src/brevanto"
git -C "$root" ls-files -z | (cd "$root" && tar --null -T - -cf -) | tar -xf - -C "$chroot/home/builder/src/brevanto"
chroot "$chroot" chown -R builder:builder /home/builder/src

chroot "$chroot" sh -c 'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --no-install-recommends /home/builder/src/brevanto'
chroot "$chroot" su builder -c 'cd /home/builder/src/brevanto && dpkg-buildpackage -us -uc -b'
rm -f "$out"/*.deb "$out"/*.ddeb "$out"/*.changes "$out"/*.buildinfo
cp "$chroot"/home/builder/src/*.deb "$chroot"/home/builder/src/*.changes "$chroot"/home/builder/src/*.buildinfo "$out/"
cp "$chroot"/home/builder/src/*.ddeb "$out/" 2>/dev/null || true

# lintian, with every tag a maintainer would have to answer for.
lintian --display-info --tag-display-limit 0 --fail-on error,warning,info "$out"/*.changes
echo "debian-chroot-build.sh: lintian found nothing; the packages are in $out"
