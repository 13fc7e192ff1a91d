#!/usr/bin/env bash
# Redraws the application icons of this folder with ImageMagick. The PNGs are tracked, so the build
# never needs ImageMagick; run this only after changing the artwork below.
set -euo pipefail
cd "$(dirname "$0")"
im=convert-im6.q16
command -v "$im" >/dev/null || im=/usr/bin/convert
master=$(mktemp --suffix=.png)
trap 'rm -f "$master"' EXIT
# A violet rounded square with a white M: readable from 16 pixels up.
"$im" -size 1024x1024 xc:none \
  \( -size 1024x1024 gradient:'#8b5cf6-#4c1d95' \) \
  \( -size 1024x1024 xc:none -fill white -draw 'roundrectangle 32,32 991,991 220,220' \) \
  -delete 0 -alpha off -compose CopyOpacity -composite \
  -fill white -stroke white -strokewidth 6 \
  -draw 'polygon 232,780 232,260 352,260 512,520 672,260 792,260 792,780 682,780 682,440 540,660 484,660 342,440 342,780' \
  "$master"
for size in 16 24 32 48 64 72 80 96 128 256; do
  "$im" "$master" -filter Lanczos -resize ${size}x${size} -strip PNG32:icon-$size.png
done
cp icon-16.png 16x16.png
cp icon-32.png 32x32.png
cp icon-64.png 64x64.png
cp icon-128.png 128x128.png
cp icon-256.png 128x128@2x.png
"$im" icon-16.png icon-24.png icon-32.png icon-48.png icon-64.png icon-72.png icon-80.png \
  icon-96.png icon-128.png icon-256.png icon.ico
rm icon-*.png
