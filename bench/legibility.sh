#!/bin/sh
# SPDX-License-Identifier: MIT
# How legible the reductions are: ordinary Korean prose (bench/legibility.txt)
# drawn by `hanfont text` in each font at each size by each method, enlarged
# by whole pixels to glyphs of about 32 pixels, read back by tesseract (LSTM,
# Korean, --psm 6), and scored as 1 - edit distance / length, spaces ignored.
# A benchmark, not a test: it takes minutes. Needs the Debian packages
# tesseract-ocr, tesseract-ocr-kor and imagemagick; the Baekmuk fonts need
# xfonts-baekmuk and pcf2bdf, UnDotum fonts-unfonts-core (skipped without).
# Usage: bench/legibility.sh [BUILD]   (default build; run `make` first)
# Environment: METHODS (default "decimate merge auto"), JOBS (default 4),
# GLYPH (the enlarged glyph height in pixels, default 32).
set -eu
build=${1:-build}
bench=$(cd "$(dirname "$0")" && pwd)
hanfont=$(cd "$build" && pwd)/hanfont/hanfont
glyrelay=$(cd "$build" && pwd)/glyrelay/glyrelay
methods=${METHODS:-decimate merge auto}
sizes="14x14 12x12 10x12 10x10 8x14 8x8"
averaged="14x14 12x12 10x12 10x10"
case ${GLYPH:-32} in
  "" | *[!0-9]* | 0*) echo "legibility: GLYPH must be a whole number of pixels: ${GLYPH}" >&2; exit 1 ;;
esac
for tool in tesseract convert python3; do
  command -v "$tool" > /dev/null || { echo "legibility: needs $tool (tesseract-ocr, tesseract-ocr-kor, imagemagick)" >&2; exit 1; }
done
tesseract --list-langs 2>/dev/null | grep -qx kor || { echo "legibility: needs tesseract-ocr-kor" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fonts: the sample, the sample in bold (each cell ORed with itself one
# column to the right), Baekmuk's 16-pixel fonts and UnDotum through derive.
"$glyrelay" samples/unifont16.iyg "$work/sample.fnt" > /dev/null
python3 - "$work/sample.fnt" "$work/bold.fnt" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
rows = [int.from_bytes(data[i:i + 2], 'big') for i in range(0, len(data), 2)]
open(sys.argv[2], 'wb').write(b''.join((r | r >> 1).to_bytes(2, 'big') for r in rows))
PY
fonts="sample bold"
for name in batang16 gulim16; do
  pcf=/usr/share/fonts/X11/75dpi/$name.pcf.gz
  if [ -r "$pcf" ] && command -v pcf2bdf > /dev/null; then
    zcat "$pcf" > "$work/$name.pcf"
    pcf2bdf -o "$work/$name.bdf" "$work/$name.pcf"
    "$hanfont" derive "$work/$name.bdf" -o "$work/$name.fnt" --to full
    fonts="$fonts $name"
  else
    echo "legibility: $name skipped (needs xfonts-baekmuk and pcf2bdf)" >&2
  fi
done
# UnDotum, an outline font, drawn at 16 pixels through derive.
undotum=/usr/share/fonts/truetype/unfonts-core/UnDotum.ttf
if [ -r "$undotum" ]; then
  "$hanfont" derive "$undotum" -o "$work/undotum16.fnt" --to full --pixel-size 16
  fonts="$fonts undotum16"
else
  echo "legibility: undotum16 skipped (needs fonts-unfonts-core)" >&2
fi

# The text, a blank line between its lines so that they stay apart.
sed 's/$/\n/' "$bench/legibility.txt" > "$work/text.txt"
cat > "$work/score.py" <<'PY'
import sys
want = ''.join(open(sys.argv[1], encoding='utf-8').read().split())
got = ''.join(open(sys.argv[2], encoding='utf-8').read().split())
previous = list(range(len(got) + 1))
for i, a in enumerate(want, 1):
    current = [i] + [0] * len(got)
    for j, b in enumerate(got, 1):
        current[j] = min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a != b))
    previous = current
print('%.3f' % max(0.0, 1 - previous[-1] / len(want)))
PY

# One job: FONT SIZE METHOD (method "-" for the 16x16 original).
cat > "$work/job.sh" <<'SH'
set -eu
work=$1 hanfont=$2 font=$3 size=$4 method=$5
height=${size#*x}
glyph=${GLYPH:-32}
scale=$(( (glyph + height / 2) / height ))
out=$work/$font-$size-$method
if [ "$method" = - ]; then
  "$hanfont" text "$work/$font.fnt" --scale "$scale" "$(cat "$work/text.txt")" -o "$out.png"
else
  "$hanfont" reduce "$work/$font.fnt" "$size" --method "$method" -o "$out.fnt"
  "$hanfont" text "$out.fnt" --size "$size" --scale "$scale" "$(cat "$work/text.txt")" -o "$out.png"
fi
convert "$out.png" -bordercolor white -border 32 "$out.border.png"
OMP_THREAD_LIMIT=1 tesseract "$out.border.png" "$out" -l kor --psm 6 > /dev/null 2>&1
python3 "$work/score.py" "$work/text.source" "$out.txt" > "$out.score"
SH
cp "$bench/legibility.txt" "$work/text.source"
for font in $fonts; do
  echo "$font 16x16 -"
  for size in $sizes; do
    for method in $methods; do
      echo "$font $size $method"
    done
  done
done | xargs -P "${JOBS:-4}" -L 1 sh "$work/job.sh" "$work" "$hanfont"

score() { cat "$work/$1-$2-$3.score"; }
printf '%-9s %-6s' font size
for method in $methods; do printf ' %9s' "$method"; done
echo
for font in $fonts; do
  printf '%-9s %-6s %9s  (the 16x16 original)\n' "$font" 16x16 "$(score "$font" 16x16 -)"
  for size in $sizes; do
    printf '%-9s %-6s' "$font" "$size"
    for method in $methods; do printf ' %9s' "$(score "$font" "$size" "$method")"; done
    echo
  done
done
echo "mean over $averaged:"
for font in $fonts all; do
  printf '%-16s' "$font"
  for method in $methods; do
    if [ "$font" = all ]; then list=$fonts; else list=$font; fi
    for f in $list; do for size in $averaged; do score "$f" "$size" "$method"; done; done |
      awk '{ sum += $1; n++ } END { printf " %9.3f", sum / n }'
  done
  echo
done
