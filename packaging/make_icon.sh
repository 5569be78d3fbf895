#!/usr/bin/env bash
# Draws the program icon with ImageMagick: the game's shapes in its colours on a rounded tile.
#     make_icon.sh out.ico [out.png]
# The .ico holds the sizes Windows asks for; the optional PNG is the 256-pixel picture.
set -euo pipefail
ico=$1
png=${2:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 256x256 xc:none \
    -fill 'rgb(130,100,162)' -draw 'roundrectangle 8,8 247,247 44,44' \
    -fill 'rgb(251,248,253)' -draw 'roundrectangle 28,28 227,227 30,30' \
    -fill 'rgb(215,64,64)' -draw 'polygon 74,44 124,128 24,128' \
    -fill 'rgb(52,112,214)' -draw 'circle 180,86 180,132' \
    -fill 'rgb(238,186,40)' -draw 'roundrectangle 34,146 114,216 8,8' \
    -fill 'rgb(60,160,90)' \
    -draw 'polygon 180,134 192,168 228,168 199,189 210,222 180,202 150,222 161,189 132,168 168,168' \
    "$tmp/icon.png"
convert "$tmp/icon.png" -depth 8 -define icon:auto-resize=256,64,48,32,16 "$ico"
[[ -z $png ]] || cp "$tmp/icon.png" "$png"
