#!/usr/bin/env bash
# Draws the sample textures with ImageMagick. Every picture but one tiles
# without a seam: each is drawn on one period of a repeating pattern, or
# blurred with the picture wrapped around its edges. The one with a seam is a
# gradient, whose last column meets its first one at a jump.
#   samples/draw-samples.sh     writes the pictures next to this script
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# Bricks: two courses of 64 × 16 bricks in 4 px of mortar, the second course
# shifted by half a brick; one period is 64 × 32.
convert -size 64x32 xc:'#b8b0a0' -fill '#9c3d26' \
    -draw 'rectangle 0,0 59,11' \
    -draw 'rectangle 0,16 27,27' -draw 'rectangle 32,16 63,27' \
    -fill '#8a3420' -draw 'rectangle 0,10 59,11' -draw 'rectangle 0,26 27,27' \
    -draw 'rectangle 32,26 63,27' \
    -type TrueColor BMP3:bricks.bmp

# Stone: random noise blurred over the wrapped picture, then coloured grey-green.
convert -seed 7 -size 128x128 xc: +noise Random -channel G -separate +channel \
    -virtual-pixel tile -blur 0x5 -auto-level \
    -colorspace sRGB -type TrueColor +level-colors '#4a5044,#b8bca8' -quality 92 stone.jpg

# Weave: over-and-under strands on an 8-colour palette; one period is 32 × 32.
convert -size 32x32 xc:'#283848' \
    -fill '#d8b060' -draw 'rectangle 0,2 15,13' -draw 'rectangle 16,18 31,29' \
    -fill '#6090b0' -draw 'rectangle 18,0 29,15' -draw 'rectangle 2,16 13,31' \
    -fill '#a88040' -draw 'line 0,13 15,13' -draw 'line 16,29 31,29' \
    -fill '#406880' -draw 'line 29,0 29,15' -draw 'line 13,16 13,31' \
    -colors 8 weave.gif

# Cobbles as a DIB: rounded stones in a 48 × 48 period, one cut by each edge
# and continued on the opposite one.
convert -size 48x48 xc:'#3c3830' -fill '#8c8478' \
    -draw 'roundrectangle 2,2 21,21 6,6' \
    -draw 'roundrectangle 26,2 45,21 6,6' \
    -draw 'roundrectangle 14,26 33,45 6,6' \
    -draw 'roundrectangle -10,26 9,45 6,6' -draw 'roundrectangle 38,26 57,45 6,6' \
    -type TrueColor BMP3:cobbles.dib

# Sunset: a gradient from top to bottom; tiled, each copy's bottom row meets
# the next one's top row at a hard line.
convert -size 96x64 gradient:'#f0c040-#802050' -type TrueColor BMP3:sunset-seam.bmp

# Grate as a run-length TGA with alpha, as game folders hold such textures: a
# grid of bars, lit from the top left and riveted where they cross, over
# transparent holes; one period is 32 × 32. Its rows are stored from the top:
# ImageMagick stores a picture of no orientation of its own the other way up
# from the bottom-left origin it names.
convert -size 64x64 xc:none \
    -fill '#5c6166' -draw 'rectangle 0,0 63,9' -draw 'rectangle 0,32 63,41' \
    -draw 'rectangle 0,0 9,63' -draw 'rectangle 32,0 41,63' \
    -fill '#8a9096' -draw 'rectangle 0,0 63,1' -draw 'rectangle 0,32 63,33' \
    -draw 'rectangle 0,0 1,63' -draw 'rectangle 32,0 33,63' \
    -fill '#3c4044' -draw 'rectangle 0,8 63,9' -draw 'rectangle 0,40 63,41' \
    -draw 'rectangle 8,0 9,63' -draw 'rectangle 40,0 41,63' \
    -fill '#a8aeb4' -draw 'circle 5,5 5,2' -draw 'circle 37,5 37,2' \
    -draw 'circle 5,37 5,34' -draw 'circle 37,37 37,34' \
    -orient TopLeft -compress RLE grate.tga
