#!/bin/sh
# SPDX-License-Identifier: MIT
# The main job on the bundled sample: convert the IYAGI font, reduce it to
# 10x12 and 8x14, show a line of composed Hangul at each size, write PNG
# sheets of all three fonts, export the 16x16 one with its ASCII
# companion as BDF and OpenType bitmap fonts, and the sample reduced to 10x12
# by hanfont reduce as C, which an example draws into a frame buffer; then
# the sample at 12x12 decimated and merged, and the sizes PNG.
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

# The sample's licence line (samples/README.md) goes into the exported fonts.
licence="Glyphs from GNU Unifont 15.0.01 (Roman Czyborra, Paul Hardy and contributors);\
 GPL-2.0-or-later with the GNU font embedding exception, or OFL-1.1"
latin=samples/unifont-ascii.hex
echo
echo "16x16 with $latin:"
"$build/hanfont/hanfont" text "$out/unifont16x16.fnt" --latin "$latin" "온도 23.5 C, ㅋㅋ"
for format in bdf otb ttf; do
  "$build/hanfont/hanfont" "$format" "$out/unifont16x16.fnt" --latin "$latin" --family HanfontUnifont \
    --copyright "$licence" -o "$out/unifont16.$format"
done
"$build/hanfont/hanfont" webfont "$out/unifont16x16.fnt" --latin "$latin" --family HanfontUnifont \
  --copyright "$licence" -o "$out/web"
echo "Fonts: $out/unifont16.bdf $out/unifont16.otb $out/unifont16.ttf; for the web: $out/web/index.html"

# The sample reduced to 10x12 as hanfont reduce makes it by default (the
# merge keeps strokes that decimation drops), as C for a microcontroller,
# and the example that draws a line of it into a 128x64 frame buffer.
"$build/hanfont/hanfont" reduce samples/unifont16.iyg 10x12 -o "$out/reduced10x12.fnt"
"$build/hanfont/hanfont" c "$out/reduced10x12.fnt" --size 10x12 -o "$out/hangul.c" \
  --copyright "$licence"
echo "C export: $out/hangul.c $out/hangul.h"
if command -v cc > /dev/null; then
  cc -std=c99 -Wall -Wextra -pedantic -I "$out" examples/hangul_frame.c "$out/hangul.c" -o "$out/hangul_frame"
  echo "examples/hangul_frame.c, a 128x64 frame buffer:"
  "$out/hangul_frame"
else
  echo "no C compiler (cc): the example examples/hangul_frame.c is not built"
fi

# Reduced to 12x12 two ways: pixpare's decimation drops rows and columns,
# hanfont's merge ORs runs of them chosen for the font.
pangram="다람쥐 헌 쳇바퀴에 타고파"
"$build/pixpare/pixpare" "$out/unifont16x16.fnt" "$out/unifont12x12.fnt" 12 12 < /dev/null > /dev/null
"$build/hanfont/hanfont" reduce samples/unifont16.iyg 12x12 -o "$out/merged12x12.fnt" --report
echo "12x12 decimated (pixpare):"
"$build/hanfont/hanfont" text "$out/unifont12x12.fnt" --size 12x12 "$pangram"
echo "12x12 merged (hanfont reduce):"
"$build/hanfont/hanfont" text "$out/merged12x12.fnt" --size 12x12 "$pangram"
"$build/hanfont/hanfont" sizes samples/unifont16.iyg -o "$out/sizes.png"
echo "Every method at every size: $out/sizes.png"
