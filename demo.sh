#!/bin/sh
# Runs the tools on a generated font and shows what came out.
set -eu
build=${1:-build}
out="$build/demo"
mkdir -p "$out"
python3 -c '
import sys
cell = bytes([0xFF, 0xFF] + [0x80, 0x01] * 14 + [0xFF, 0xFF])
sys.stdout.buffer.write(cell * 360)' > "$out/frame.fnt"
for size in "10 12" "8 14"; do
  set -- $size
  "$build/pixpare/pixpare" "$out/frame.fnt" "$out/frame$1x$2.fnt" "$1" "$2" < /dev/null
  od -A d -t x1 -N "$(( $2 * ($1 > 8 ? 2 : 1) ))" "$out/frame$1x$2.fnt"
done
