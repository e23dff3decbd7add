#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Photographs the window for the README: runs the built program on a virtual display with
# settings of its own, and crops the screen to the window.
# Usage: scripts/screenshot.sh [build folder]   (default: build)
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Desktop" "$work/config"
cat > "$work/config/Quillane.conf" <<INI
[Brevanto]
Output%20Folder=/home/user/Music/Brevanto/
Gain=6
Treble=-3
kbps=192 kbps
INI
cat > "$work/shoot.sh" <<INNER
#!/bin/sh
HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$build/brevanto/brevanto" &
program=\$!
sleep 3
import -window root "$work/screen.png"
kill \$program
INNER
chmod +x "$work/shoot.sh"
xvfb-run -a -s "-screen 0 800x800x24" "$work/shoot.sh"
# The window, 536x677 pixels without a frame (the designed 613 and the preview's band), is all
# that is not the screen's black.
convert "$work/screen.png" -fuzz 1% -trim +repage "$root/docs/window.png"
echo "wrote $root/docs/window.png"
