#!/bin/sh
# Renders the program's pictures from their SVG sources (needs rsvg-convert
# from librsvg2-bin and ImageMagick's convert). The PNGs are committed, so the
# build itself needs neither; run this after changing an SVG.
set -eu
cd "$(dirname "$0")"

for size in 16 24 32 48 64 128 256; do
    mkdir -p "icons/hicolor/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" icons/hicolor/scalable/apps/mosaivo.svg \
        -o "icons/hicolor/${size}x${size}/apps/mosaivo.png"
done

# The 16-colour variant is drawn in VGA colours only; keep it a palette PNG.
rsvg-convert -w 32 -h 32 pictures/mosaivo-16colour.svg | \
    convert - -alpha off -colors 16 -type Palette PNG8:pictures/mosaivo-16colour.png

rsvg-convert -w 100 -h 100 pictures/about-picture.svg -o pictures/about-picture.png
rsvg-convert -w 183 -h 232 pictures/zelvik-logo.svg -o pictures/zelvik-logo.png
for size in 16 32; do
    rsvg-convert -w "$size" -h "$size" pictures/about-dialog-icon.svg \
        -o "pictures/about-dialog-icon-$size.png"
done
rsvg-convert -w 32 -h 32 pictures/link-pointer.svg -o pictures/link-pointer.png
