#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the program's own images: the hand shown over buttons (HAND-M.CUR, a cursor whose hot
# spot is the fingertip), the cursor shown while an entry of the file list is
# dragged (drag.ico) and the window's icon (brevanto.png: a raised bass and a raised treble
# curve), and the desktop's icons in resources/icons from the same drawing as a vector. Run it
# when the drawings change; the results are committed under resources/.
set -e
out="$(dirname "$0")/../resources"
convert -size 32x32 xc:none -stroke black -strokewidth 1 -fill white \
  -draw "roundrectangle 10,1 14,18 2,2" \
  -draw "roundrectangle 14,8 18,19 2,2" \
  -draw "roundrectangle 18,9 22,20 2,2" \
  -draw "roundrectangle 22,11 26,21 2,2" \
  -draw "path 'M 10,14 L 5,11 L 3,13 L 10,24 L 12,30 L 25,30 L 27,21 L 26,17 L 10,17 Z'" \
  -fill white -stroke none -draw "rectangle 11,15 25,19" \
  "png:$out/hand.png"
"$(dirname "$0")/png-to-cur.py" "$out/hand.png" "$out/HAND-M.CUR" 12 1
rm "$out/hand.png"
convert -size 32x32 xc:none -stroke black -strokewidth 1 -fill white \
  -draw "path 'M 16,1 L 22,8 L 18,8 L 18,24 L 22,24 L 16,31 L 10,24 L 14,24 L 14,8 L 10,8 Z'" \
  "ico:$out/drag.ico"
convert -size 64x64 xc:none -fill "#1f4e79" -stroke none -draw "roundrectangle 2,2 61,61 10,10" \
  -fill "#2e75b6" -draw "circle 32,32 32,10" \
  -fill none -stroke "#ffd966" -strokewidth 4 -draw "path 'M 8,18 L 18,18 C 26,18 26,32 34,32 L 56,32'" \
  -stroke "#9dc3e6" -strokewidth 4 -draw "path 'M 8,44 L 30,44 C 38,44 38,24 46,24 L 56,24'" \
  "png:$out/brevanto.png"
# The desktop's icon for the program at the sizes of the hicolor theme, drawn from the
# scalable icon (the window's icon, drawn as a vector).
for size in 16 24 32 48 64 128 256; do
  convert -background none -density $((72 * size / 64)) "$out/icons/com.brevanto.Brevanto.svg" \
    -resize "${size}x${size}" "png32:$out/icons/com.brevanto.Brevanto-$size.png"
done
