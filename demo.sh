#!/bin/sh
# The main job on the bundled sample: convert the IYAGI font, reduce it to
# 10x12 and 8x14, show a line of composed Hangul at each size, and write
# PNG sheets of all three fonts.
set -eu
build=${1:-build}
out="$build/demo"
mkdir -p "$out"
text="한글 글꼴 조합 시험"

"$build/glyrelay/glyrelay" samples/unifont16.iyg "$out/unifont16x16.fnt"
for size in 10x12 8x14; do
  width=${size%x*} height=${size#*x}
  # Standard input from /dev/null: no key wait.
  "$build/pixpare/pixpare" "$out/unifont16x16.fnt" "$out/unifont$size.fnt" "$width" "$height" < /dev/null
done
echo
for size in 16x16 10x12 8x14; do
  echo "$size:"
  "$build/hanfont/hanfont" text "$out/unifont$size.fnt" --size "$size" "$text"
  "$build/hanfont/hanfont" sheet "$out/unifont$size.fnt" --size "$size" -o "$out/sheet$size.png"
done
echo "PNG sheets: $out/sheet16x16.png $out/sheet10x12.png $out/sheet8x14.png"
