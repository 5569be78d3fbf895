#!/usr/bin/env bash
# Draws the program icon with ImageMagick: the game's shapes in its colours on a rounded tile.
#     make_icon.sh [--game checkup] out.ico [out.png]
#     make_icon.sh [--game checkup] --png SIZE out.png [maskable]
# The .ico holds the sizes Windows asks for; the optional PNG is the 256-pixel picture. The
# second form draws one PNG of SIZE pixels (the browser build's app icons); a maskable one fills
# the whole square and keeps the picture inside the middle 80 %, which any mask shape leaves.
# `--game checkup` draws the check-up's icon instead of the first game's: its object above its
# two options (a blue star, a blue circle and an amber star, outlined as in the game) on a teal
# tile. packaging/kirdam.svg and packaging/kirdam-checkup.svg are the same pictures for Linux.
set -euo pipefail

game=dual_task
if [[ ${1:-} == --game ]]; then
    game=$2
    shift 2
fi
case $game in
    dual_task) tile='rgb(130,100,162)' ;;
    checkup) tile='rgb(0,112,122)' ;;
    *) echo "make_icon.sh: no icon for the game '$game'" >&2; exit 2 ;;
esac

# shapes T: the game's own shapes on its card, under the transform T.
shapes() {
    local t=$1
    if [[ $game == checkup ]]; then
        printf '%s\0' -fill 'rgb(251,250,246)' -draw "$t roundrectangle 28,28 227,227 30,30" \
            -stroke 'rgb(40,40,40)' -strokewidth 5 -fill 'rgb(20,70,170)' \
            -draw "$t polygon 128,40 139,71 172,72 145,92 155,123 128,104 101,123 111,92 84,72 117,71" \
            -draw "$t circle 80,180 80,218" \
            -fill 'rgb(245,170,0)' \
            -draw "$t polygon 176,140 186,170 218,170 192,189 202,220 176,201 150,220 160,189 134,170 166,170" \
            -stroke none
        return
    fi
    printf '%s\0' -fill 'rgb(251,248,253)' -draw "$t roundrectangle 28,28 227,227 30,30" \
        -fill 'rgb(215,64,64)' -draw "$t polygon 74,44 124,128 24,128" \
        -fill 'rgb(52,112,214)' -draw "$t circle 180,86 180,132" \
        -fill 'rgb(238,186,40)' -draw "$t roundrectangle 34,146 114,216 8,8" \
        -fill 'rgb(60,160,90)' \
        -draw "$t polygon 180,134 192,168 228,168 199,189 210,222 180,202 150,222 161,189 132,168 168,168"
}

# draw SIZE OUT [maskable]: the picture is laid out on 256 units and scaled, so every size is sharp.
draw() {
    local size=$1 out=$2 k t under=() own=()
    k=$(awk -v s="$size" 'BEGIN { print s / 256 }')
    t="scale $k,$k"
    if [[ ${3:-} == maskable ]]; then
        under=(-fill "$tile" -draw "rectangle 0,0 $size,$size")
        t="translate $(awk -v s="$size" 'BEGIN { print s / 10 "," s / 10 }') scale $(
            awk -v k="$k" 'BEGIN { print k * 0.8 "," k * 0.8 }')"
    fi
    mapfile -d '' own < <(shapes "$t")
    convert -size "${size}x$size" xc:none "${under[@]}" \
        -fill "$tile" -draw "$t roundrectangle 8,8 247,247 44,44" \
        "${own[@]}" \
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
