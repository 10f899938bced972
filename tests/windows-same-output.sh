#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the Linux and the Windows programs (under wine) on the sample font and
# checks that they write the same bytes: fonts, PNG sheets and text, BDF and
# OpenType bitmap fonts, imported, converted and derived fonts, and what
# hanfont prints. pixpare and glyrelay print in the C runtime's text mode, so
# their Windows standard output must be the Linux one with "\r\n" for "\n".
#   windows-same-output.sh LINUX_BUILD WINDOWS_BUILD
set -eu
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
wine=${WINE:-/usr/lib/wine/wine64}
# wine's Windows folder lives in the build folder unless one is given.
export WINEPREFIX="${WINEPREFIX:-$windows/wine}" WINEDEBUG="${WINEDEBUG:--all}"
work=$windows/same-output
rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"
cp samples/unifont16.iyg "$work/linux/"
cp samples/unifont16.iyg "$work/windows/"
text='한글 글꼴 조합 시험'

# run SIDE NAME PROGRAM ARGS...: runs PROGRAM of SIDE in its own folder, on
# the same relative paths so that messages naming files agree; standard output
# goes to NAME.out.
run() {
  side=$1 name=$2 program=$3
  shift 3
  if [ "$side" = linux ]; then
    (cd "$work/$side" && COLUMNS=100 "$linux/$program" "$@" < /dev/null > "$name.out")
  else
    (cd "$work/$side" && COLUMNS=100 "$wine" "$windows/$program.exe" "$@" < /dev/null > "$name.out")
  fi
}

for side in linux windows; do
  run $side glyrelay glyrelay/glyrelay unifont16.iyg 16x16.fnt
  for size in 10x12 8x14; do
    run $side "pixpare$size" pixpare/pixpare 16x16.fnt $size.fnt "${size%x*}" "${size#*x}"
  done
  for size in 16x16 10x12 8x14; do
    font=$size.fnt
    run $side "sheet$size-png" hanfont/hanfont sheet "$font" --size $size -o sheet$size.png
    run $side "text$size-png" hanfont/hanfont text "$font" --size $size -o text$size.png "$text"
    run $side "bdf$size" hanfont/hanfont bdf "$font" --size $size -o $size.bdf
    run $side "otb$size" hanfont/hanfont otb "$font" --size $size -o $size.otb
    run $side "ttf$size" hanfont/hanfont ttf "$font" --size $size -o $size.ttf
    run $side "sheet$size" hanfont/hanfont sheet "$font" --size $size
    run $side "text$size" hanfont/hanfont text "$font" --size $size "$text"
    run $side "ascii$size" hanfont/hanfont text "$font" --size $size --ascii "$text"
    run $side "import$size" hanfont/hanfont import sheet$size.png --size $size -o imported$size.fnt
  done
  run $side convert hanfont/hanfont convert 16x16.fnt --to iyagi -o converted.iyg
  # A path through a folder, with the separator each system writes: the
  # family name comes from the file name alone on both.
  mkdir -p "$work/$side/fonts"
  cp "$work/$side/16x16.fnt" "$work/$side/fonts/han.fnt"
  if [ $side = linux ]; then separator=/; else separator='\'; fi
  run $side bdf-in-folder hanfont/hanfont bdf "fonts${separator}han.fnt" -o "fonts${separator}han.bdf"
  cp "$work/$side/fonts/han.bdf" "$work/$side/han-in-folder.bdf"
  cp samples/unifont-ascii.hex "$work/$side/"
  run $side latin-text hanfont/hanfont text 16x16.fnt --latin unifont-ascii.hex "온도 23.5 C"
  run $side latin-otb hanfont/hanfont otb 16x16.fnt --latin unifont-ascii.hex --family HanfontUnifont -o latin.otb
  run $side latin-ttf hanfont/hanfont ttf 16x16.fnt --latin unifont-ascii.hex --family HanfontUnifont -o latin.ttf
  run $side help hanfont/hanfont --help
done

# derive, when the Debian fonts are here: Unifont's .hex, and Baekmuk's
# KS X 1001 Gulim (unpacked on the Linux side), whose codes each side maps
# with its own decoder.
unifont=/usr/share/unifont/unifont.hex
gulim=/usr/share/fonts/X11/75dpi/gulim12.pcf.gz
for side in linux windows; do
  if [ -f "$unifont" ]; then
    run $side derive-unifont hanfont/hanfont derive "$unifont" -o unifont.iyg --to iyagi --report
  fi
  if [ -f "$gulim" ] && command -v pcf2bdf > /dev/null; then
    gzip -dc "$gulim" > "$work/$side/gulim12.pcf"
    pcf2bdf -o "$work/$side/gulim12.bdf" "$work/$side/gulim12.pcf"
    run $side derive-gulim hanfont/hanfont derive gulim12.bdf -o gulim12.fnt --report
  fi
done

status=0
for file in "$work"/linux/*; do
  [ -f "$file" ] || continue
  name=${file##*/}
  case $name in
  glyrelay.out | pixpare*.out) expected=$(sed 's/$/\r/' "$file" | od -An -tx1) ;;
  *) expected=$(od -An -tx1 "$file") ;;
  esac
  if [ "$expected" != "$(od -An -tx1 "$work/windows/$name")" ]; then
    echo "windows-same-output: $name differs between Linux and Windows" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "windows-same-output: $(find "$work/linux" -maxdepth 1 -type f | wc -l) outputs identical"
exit "$status"
