#!/usr/bin/env bash
# Draws the program icon with ImageMagick: the game's shapes in its colours on a rounded tile.
#     make_icon.sh out.ico [out.png]
#     make_icon.sh --png SIZE out.png [maskable]
# The .ico holds the sizes Windows asks for; the optional PNG is the 256-pixel picture. The
# second form draws one PNG of SIZE pixels (the browser build's app icons); a maskable one fills
# the whole square and keeps the picture inside the middle 80 %, which any mask shape leaves.
set -euo pipefail

# draw SIZE OUT [maskable]: the picture is laid out on 256 units and scaled, so every size is sharp.
draw() {
    local size=$1 out=$2 k t under=()
    k=$(awk -v s="$size" 'BEGIN { print s / 256 }')
    t="scale $k,$k"
    if [[ ${3:-} == maskable ]]; then
        under=(-fill 'rgb(130,100,162)' -draw "rectangle 0,0 $size,$size")
        t="translate $(awk -v s="$size" 'BEGIN { print s / 10 "," s / 10 }') scale $(
            awk -v k="$k" 'BEGIN { print k * 0.8 "," k * 0.8 }')"
    fi
    convert -size "${size}x$size" xc:none "${under[@]}" \
        -fill 'rgb(130,100,162)' -draw "$t roundrectangle 8,8 247,247 44,44" \
        -fill 'rgb(251,248,253)' -draw "$t roundrectangle 28,28 227,227 30,30" \
        -fill 'rgb(215,64,64)' -draw "$t polygon 74,44 124,128 24,128" \
        -fill 'rgb(52,112,214)' -draw "$t circle 180,86 180,132" \
        -fill 'rgb(238,186,40)' -draw "$t roundrectangle 34,146 114,216 8,8" \
        -fill 'rgb(60,160,90)' \
        -draw "$t polygon 180,134 192,168 228,168 199,189 210,222 180,202 150,222 161,189 132,168 168,168" \
        "$out"
}

if [[ $1 == --png ]]; then
    # 8-bit and without the date chunks, so the same build gives the same bytes.
    draw "$2" "$3" "${4:-}"
    mogrify -depth 8 -strip -define png:exclude-chunks=date,time "$3"
    exit 0
fi

ico=$1
png=${2:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
draw 256 "$tmp/icon.png"
convert "$tmp/icon.png" -depth 8 -define icon:auto-resize=256,64,48,32,16 "$ico"
[[ -z $png ]] || cp "$tmp/icon.png" "$png"
