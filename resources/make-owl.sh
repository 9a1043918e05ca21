#!/usr/bin/env bash
# Renders owl.svg into owl.gif (67x78, <=32 colours), owl@<scale>x.png, icons/<size>/app-icon.png
# and the Windows icon tarvik.ico, with librsvg2-bin and imagemagick (the "owl"
# packages, installed first when missing).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$here/../scripts/install-packages" owl
svg="$here/owl.svg"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The owl for screens scaled by 125 %, 150 % and 200 %, with its soft edges:
# the laid-out size times each scale, rounded as Qt rounds a size.
scaled=(1.25:84x98 1.5:101x117 2:134x156)
outputs=("$here/owl.gif")
for variant in "${scaled[@]}"; do outputs+=("$here/owl@${variant%%:*}x.png"); done
outputs+=("$here"/icons/{48,64,128}/app-icon.png "$here/tarvik.ico")
before=$(cat "${outputs[@]}" 2>/dev/null | sha256sum)

# GIF has only on/off transparency, so cut alpha at 50% before quantising;
# clearing the colour of transparent pixels keeps them on one palette entry.
rsvg-convert -w 67 -h 78 "$svg" -o "$tmp/owl.png"
convert "$tmp/owl.png" \
  -channel A -threshold 50% +channel \
  -background 'rgba(0,0,0,0)' -alpha background \
  -dither None -colors 31 \
  -strip "GIF:$here/owl.gif"

for variant in "${scaled[@]}"; do
  scale=${variant%%:*} size=${variant#*:}
  rsvg-convert -w "${size%x*}" -h "${size#*x}" "$svg" -o "$tmp/owl-$scale.png"
  convert "$tmp/owl-$scale.png" -strip -define png:exclude-chunks=date,time "PNG32:$here/owl@${scale}x.png"
done

for size in 48 64 128; do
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
