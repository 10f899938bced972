#!/bin/sh
# Instruction counts under callgrind, each tool beside cp of the same file.
# Usage: bench/run.sh [BUILD]   (default build; run `make` first)
set -eu
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" > /dev/null 2>&1 < /dev/null
  callgrind_annotate "$work/callgrind.out" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }'
}

report() {
  name=$1 tool=$2 copy=$3 limit=$4
  ratio=$(awk -v a="$tool" -v b="$copy" 'BEGIN { printf "%.2f", a / b }')
  printf '%-34s %12s instructions   cp %12s   ratio %s (aim: within %s)\n' "$name" "$tool" "$copy" "$ratio" "$limit"
}

python3 -c 'import os, sys; sys.stdout.buffer.write(os.urandom(11520))' > "$work/full.fnt"
report "pixpare 10x12 on 11,520 bytes" \
  "$(instructions "$build/pixpare/pixpare" "$work/full.fnt" "$work/out.fnt" 10 12)" \
  "$(instructions cp "$work/full.fnt" "$work/copy.fnt")" 2

python3 -c '
import os, sys
sys.stdout.buffer.write(b"KSR (c) Kheun Sa Ram font header" + bytes(192) + os.urandom(12928 - 224))' > "$work/iyagi.iyg"
report "glyrelay on a 12,928-byte IYAGI font" \
  "$(instructions "$build/glyrelay/glyrelay" "$work/iyagi.iyg" "$work/out.fnt")" \
  "$(instructions cp "$work/iyagi.iyg" "$work/copy.iyg")" 1.2

# Wall time of hanfont, the mean of several runs (aim: each well under 50 ms).
milliseconds() {
  runs=20
  start=$(date +%s%N)
  i=0
  while [ "$i" -lt "$runs" ]; do
    "$@" > /dev/null
    i=$((i + 1))
  done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v runs="$runs" 'BEGIN { printf "%.1f", ns / runs / 1e6 }'
}
"$build/glyrelay/glyrelay" samples/unifont16.iyg "$work/sample.fnt" > /dev/null
printf '%-34s %8s ms\n' "hanfont bdf, 11,173 glyphs" "$(milliseconds "$build/hanfont/hanfont" bdf "$work/sample.fnt" -o "$work/sample.bdf")"
printf '%-34s %8s ms\n' "hanfont sheet --scale 4 PNG" "$(milliseconds "$build/hanfont/hanfont" sheet "$work/sample.fnt" --scale 4 -o "$work/sheet.png")"

# The merge search, timed the same way.
printf '%-34s %8s ms   (aim: well under 1000 ms)\n' "hanfont reduce sample to 10x12" "$(milliseconds "$build/hanfont/hanfont" reduce samples/unifont16.iyg 10x12 -o "$work/merged.fnt")"
printf '%-34s %8s ms   (aim: under 5000 ms)\n' "hanfont sizes sample, default sizes" "$(milliseconds "$build/hanfont/hanfont" sizes samples/unifont16.iyg)"
