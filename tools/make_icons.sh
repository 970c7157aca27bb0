#!/bin/sh
# Renders every icon file from icons/norvak.svg. Run by hand after changing the
# artwork; the results are kept in the repository so the build needs none of these tools.
# Needs: rsvg-convert (librsvg2-bin), icotool (icoutils), png2icns (icnsutils).
set -eu

icons=$(cd "$(dirname "$0")/../icons" && pwd)
source_svg="$icons/norvak.svg"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render() { rsvg-convert --width "$1" --height "$1" --output "$2" "$source_svg"; }

render 32 "$icons/32x32.png"
render 48 "$icons/48x48.png"
render 128 "$icons/128x128.png"
render 256 "$icons/128x128@2x.png"

for size in 16 32 48 128 256 512; do
  render "$size" "$work/$size.png"
done
# The .ico keeps the 256 pixel image as PNG, as Windows expects; the smaller ones as bitmaps.
icotool --create --output "$icons/icon.ico" \
  "$work/16.png" "$work/32.png" "$work/48.png" --raw="$work/256.png"
png2icns "$icons/icon.icns" "$work/16.png" "$work/32.png" "$work/48.png" \
  "$work/128.png" "$work/256.png" "$work/512.png" >/dev/null
