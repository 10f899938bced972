#!/bin/sh
# The main job on the bundled sample: convert the IYAGI font, reduce it to
# 10x12 and 8x14, and show what came out.
set -eu
build=${1:-build}
out="$build/demo"
mkdir -p "$out"

"$build/glyrelay/glyrelay" samples/unifont16.iyg "$out/unifont16.fnt"
for size in 10x12 8x14; do
  width=${size%x*} height=${size#*x}
  # Standard input from /dev/null: no key wait.
  "$build/pixpare/pixpare" "$out/unifont16.fnt" "$out/unifont$size.fnt" "$width" "$height" < /dev/null
done
echo
ls -l "$out"
