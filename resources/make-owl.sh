#!/usr/bin/env bash
# Renders owl.svg into owl.gif (its laid-out size, <=32 colours), owl@<scale>x.png
# and icons/<size>/app-icon.png (the scales and sizes of owl-sizes.txt), and the
# Windows icon tarvik.ico, with librsvg2-bin and imagemagick (the "owl"
# packages, installed first when missing).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$here/../scripts/install-packages" owl
svg="$here/owl.svg"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The size the window lays the owl out in: Image11's in the window's table;
# the picture tests hold owl.gif and each scale's file to it.
spec="$here/../ui/TControlSpec.h"
read -r width height < <(sed -n 's/.*"Image11", "[^"]*", {[0-9]*, [0-9]*, \([0-9]*\), \([0-9]*\)}.*/\1 \2/p' "$spec") || true
[[ -n ${height:-} ]] || { echo "make-owl.sh: $spec lays out no Image11 at {x, y, width, height}" >&2; exit 1; }
# The scales and icon sizes to draw, from the list the build reads too.
sizes() { LC_ALL=C awk -v key="$1" '$1 == key { $1 = ""; print }' "$here/owl-sizes.txt"; }
read -ra scales < <(sizes scales)
read -ra icon_sizes < <(sizes icons)
[[ ${#scales[@]} -gt 0 && ${#icon_sizes[@]} -gt 0 ]] ||
  { echo "make-owl.sh: $here/owl-sizes.txt lists no scales or no icons" >&2; exit 1; }
outputs=("$here/owl.gif")
for scale in "${scales[@]}"; do outputs+=("$here/owl@${scale}x.png"); done
for size in "${icon_sizes[@]}"; do outputs+=("$here/icons/$size/app-icon.png"); done
outputs+=("$here/tarvik.ico")
before=$(cat "${outputs[@]}" 2>/dev/null | sha256sum)

# GIF has only on/off transparency, so cut alpha at 50% before quantising;
# clearing the colour of transparent pixels keeps them on one palette entry.
rsvg-convert -w "$width" -h "$height" "$svg" -o "$tmp/owl.png"
convert "$tmp/owl.png" \
  -channel A -threshold 50% +channel \
  -background 'rgba(0,0,0,0)' -alpha background \
  -dither None -colors 31 \
  -strip "GIF:$here/owl.gif"

# The owl for scaled screens, with its soft edges: the laid-out size times
# each scale, rounded as Qt rounds a size.
for scale in "${scales[@]}"; do
  read -r w h < <(LC_ALL=C awk -v s="$scale" -v w="$width" -v h="$height" 'BEGIN { print int(w * s + 0.5), int(h * s + 0.5) }')
  rsvg-convert -w "$w" -h "$h" "$svg" -o "$tmp/owl-$scale.png"
  convert "$tmp/owl-$scale.png" -strip -define png:exclude-chunks=date,time "PNG32:$here/owl@${scale}x.png"
done

for size in "${icon_sizes[@]}"; do
  mkdir -p "$here/icons/$size"
  # Height is the long side; pad the width out to a centred square.
  rsvg-convert -h "$size" -a "$svg" -o "$tmp/icon-$size.png"
  convert "$tmp/icon-$size.png" \
    -background none -gravity center -extent "${size}x${size}" \
    -strip -define png:exclude-chunks=date,time \
    "PNG32:$here/icons/$size/app-icon.png"
done

# The Windows icon: one file holding the sizes Explorer, the taskbar and the
# Start menu ask for, 256 stored as PNG.
ico_parts=()
for size in 16 20 24 32 40 48 64 256; do
  rsvg-convert -h "$size" -a "$svg" -o "$tmp/ico-$size.png"
  convert "$tmp/ico-$size.png" -background none -gravity center -extent "${size}x${size}" \
    -strip "PNG32:$tmp/ico-square-$size.png"
  ico_parts+=("$tmp/ico-square-$size.png")
done
convert "${ico_parts[@]}" "$here/tarvik.ico"
if [[ $(cat "${outputs[@]}" | sha256sum) == "$before" ]]; then
  echo "make-owl.sh: unchanged: ${outputs[*]#"$here/"}"
else
  echo "make-owl.sh: wrote ${outputs[*]#"$here/"} in $here"
fi
