#!/bin/sh
# SPDX-License-Identifier: MIT
# pixpare and glyrelay: instruction counts under callgrind, each beside its
# floor, a minimal static C program doing the same job (bench/floor_*.c).
# Usage: bench/run.sh [BUILD]   (default build; run `make` first)
set -eu
build=${1:-build}
bench=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# instructions [-c CORES] [--fair-sched=yes] COMMAND...: its instructions (on
# those processors; with its threads taking turns often).
instructions() {
  pin=
  if [ "$1" = -c ]; then
    pin="taskset -c $2"
    shift 2
  fi
  fair=
  if [ "$1" = --fair-sched=yes ]; then
    fair=$1
    shift
  fi
  $pin valgrind --tool=callgrind $fair --callgrind-out-file="$work/callgrind.out" "$@" > /dev/null 2>&1 < /dev/null
  callgrind_annotate "$work/callgrind.out" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }'
}

report() {
  name=$1 tool=$2 floor=$3 goal=$4
  ratio=$(awk -v a="$tool" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')
  printf '%-34s %12s instructions   floor %12s   ratio %s (goal: at most %s)\n' "$name" "$tool" "$floor" "$ratio" "$goal"
}

for floor in pixpare glyrelay otb; do
  cc -O2 -static -o "$work/floor_$floor" "$bench/floor_$floor.c"
done
for floor in sheet import; do
  cc -O2 -static -o "$work/floor_$floor" "$bench/floor_$floor.c" -lpng -lz -lm
done

python3 -c 'import os, sys; sys.stdout.buffer.write(os.urandom(11520))' > "$work/full.fnt"
report "pixpare 10x12 on 11,520 bytes" \
  "$(instructions "$build/pixpare/pixpare" "$work/full.fnt" "$work/out.fnt" 10 12)" \
  "$(instructions "$work/floor_pixpare" "$work/full.fnt" "$work/floor.fnt" 10 12)" 1.3
cmp -s "$work/out.fnt" "$work/floor.fnt" || echo "pixpare and its floor disagree" >&2

python3 -c '
import os, sys
sys.stdout.buffer.write(b"KSR (c) Kheun Sa Ram font header" + bytes(192) + os.urandom(12928 - 224))' > "$work/iyagi.iyg"
report "glyrelay on a 12,928-byte IYAGI font" \
  "$(instructions "$build/glyrelay/glyrelay" "$work/iyagi.iyg" "$work/out.fnt")" \
  "$(instructions "$work/floor_glyrelay" "$work/iyagi.iyg" "$work/floor.fnt")" 1.5
cmp -s "$work/out.fnt" "$work/floor.fnt" || echo "glyrelay and its floor disagree" >&2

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
# hanfont bdf beside cat of its own output, both to /dev/null (so neither
# pays for a file on disk), 51 paired runs.
"$build/hanfont/hanfont" bdf "$work/sample.fnt" -o "$work/sample.bdf"
set -- $(python3 bench/paired.py 51 -- "$build/hanfont/hanfont" bdf "$work/sample.fnt" -o /dev/null \
  -- /bin/cat "$work/sample.bdf")
printf '%-34s %8s ms   cat %s ms   ratio %s (goal: at most 2, median of pairs)\n' \
  "hanfont bdf, $(grep -c ^STARTCHAR "$work/sample.bdf") glyphs" "$1" "$2" "$3"
# hanfont otb beside a floor that only packs and writes its EBDT table (the
# bitmaps, nearly all of the file) from a .hex font of the same glyphs in the
# same order, as a .hex-to-OpenType converter would read them.
"$build/hanfont/hanfont" bdf samples/unifont16.iyg --latin samples/unifont-ascii.hex -o "$work/latin.bdf"
python3 - "$work/latin.bdf" > "$work/latin.hex" <<'HEX'
import sys
glyphs, code, rows = [], None, None
for line in open(sys.argv[1]):
    word = line.split()
    if word[0] == "ENCODING": code = int(word[1])
    elif word[0] == "BITMAP": rows = []
    elif word[0] == "ENDCHAR": glyphs.append((code, "".join(rows))); rows = None
    elif rows is not None: rows.append(word[0])
box = dict(glyphs)[0xFFFD]
print("0000:" + box)
for code, bitmap in glyphs: print("%04X:%s" % (code, bitmap))
HEX
"$build/hanfont/hanfont" otb samples/unifont16.iyg --latin samples/unifont-ascii.hex -o "$work/latin.otb"
report "hanfont otb, $(($(wc -l < "$work/latin.hex") - 1)) glyphs + .notdef" \
  "$(instructions "$build/hanfont/hanfont" otb samples/unifont16.iyg --latin samples/unifont-ascii.hex -o "$work/latin.otb")" \
  "$(instructions "$work/floor_otb" "$work/latin.hex" "$work/floor.ebdt")" 1.0
python3 - "$work/latin.otb" > "$work/otb.ebdt" <<'EBDT'
import struct, sys
font = open(sys.argv[1], "rb").read()
for i in range(struct.unpack(">H", font[4:6])[0]):
    tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
    if tag == b"EBDT": sys.stdout.buffer.write(font[offset:offset + length])
EBDT
cmp -s "$work/otb.ebdt" "$work/floor.ebdt" || echo "hanfont otb and its floor disagree on EBDT" >&2

# TrueType and WOFF2: wall time, the mean of 20 runs, and the file sizes.
ttfargs="samples/unifont16.iyg --latin samples/unifont-ascii.hex"
printf '%-34s %8s ms   (goal: under 50 ms)\n' "hanfont ttf, sample with Latin" \
  "$(milliseconds "$build/hanfont/hanfont" ttf $ttfargs -o "$work/sample.ttf")"
printf '%-34s %8s ms   (goal: under 300 ms)\n' "hanfont woff2, sample with Latin" \
  "$(milliseconds "$build/hanfont/hanfont" woff2 $ttfargs -o "$work/sample.woff2")"
printf '%-34s %8s bytes   (goal: under 450,000)\n' "TrueType font, sample with Latin" "$(wc -c < "$work/sample.ttf")"
printf '%-34s %8s bytes   (goal: under 40 KB, 40,960)\n' "WOFF2 font, sample with Latin" "$(wc -c < "$work/sample.woff2")"
printf '%-34s %8s ms\n' "hanfont sheet --scale 4 PNG" "$(milliseconds "$build/hanfont/hanfont" sheet "$work/sample.fnt" --scale 4 -o "$work/sheet.png")"

# Peak resident memory of one run, in KB, by GNU time (Debian package time),
# whose own small image is all the child holds before the exec.
resident_kb() {
  /usr/bin/time -f %M -o "$work/resident" "$@" > /dev/null
  cat "$work/resident"
}
hanfont=$build/hanfont/hanfont
# The sheet beside a C program writing the same PNG bytes from the sheet's
# rows, unpacked beforehand by floor_import (bench/floor_sheet.c), 21 paired runs.
"$hanfont" sheet "$work/sample.fnt" --scale 16 -o "$work/sheet16.png"
"$work/floor_import" "$work/sheet16.png" "$work/sheet16.rows" > /dev/null
"$work/floor_sheet" "$work/sheet16.rows" 16 "$work/floor16.png"
cmp -s "$work/sheet16.png" "$work/floor16.png" || echo "hanfont sheet and its floor disagree" >&2
set -- $(python3 bench/paired.py 21 -- "$hanfont" sheet "$work/sample.fnt" --scale 16 -o "$work/sheet16.png" \
  -- "$work/floor_sheet" "$work/sheet16.rows" 16 "$work/floor16.png")
printf '%-34s %8s ms   floor %s ms   ratio %s (goal: at most 1.1, median of pairs)\n' \
  "hanfont sheet --scale 16 PNG" "$1" "$2" "$3"
report "hanfont sheet --scale 16 PNG" \
  "$(instructions "$hanfont" sheet "$work/sample.fnt" --scale 16 -o "$work/sheet16.png")" \
  "$(instructions "$work/floor_sheet" "$work/sheet16.rows" 16 "$work/floor16.png")" 1.1
printf '%-34s %8s KB   (aim: under 8 MB)\n' "hanfont sheet --scale 16 resident" \
  "$(resident_kb "$hanfont" sheet "$work/sample.fnt" --scale 16 -o "$work/sheet16.png")"
syllables() { python3 -c 'import sys; print("".join(chr(0xAC00 + i * 7919 % 11172) for i in range(int(sys.argv[1]))), end="")' "$1"; }
printf '%-34s %8s ms   (aim: at most 150 ms)\n' "hanfont text PNG, 10,000 syllables" \
  "$(milliseconds "$hanfont" text "$work/sample.fnt" "$(syllables 10000)" -o "$work/text.png")"
printf '%-34s %8s KB   (aim: under 100 MB)\n' "text, 20,000 syllables, scale 64" \
  "$(resident_kb "$hanfont" text "$work/sample.fnt" --scale 64 "$(syllables 20000)" -o "$work/text64.png")"
printf '%-34s %8s KB   (goal: under 100 MB)\n' "sizes -o, 100 syllables, scale 64" \
  "$(resident_kb "$hanfont" sizes "$work/sample.fnt" --scale 64 --text "$(syllables 100)" -o "$work/sizes64.png")"
printf '%-34s %12s instructions   (aim: at most 100 k)\n' "hanfont --version" \
  "$(instructions "$hanfont" --version)"
"$hanfont" sheet "$work/sample.fnt" --scale 64 -o "$work/sheet64.png"
# import beside a C program that only decodes the sheet's palette indices
# row by row with libpng (bench/floor_import.c).
report "import of a --scale 64 sheet" \
  "$(instructions "$hanfont" import "$work/sheet64.png" -o "$work/imported.fnt")" \
  "$(instructions "$work/floor_import" "$work/sheet64.png")" 1.5
cmp -s "$work/imported.fnt" "$work/sample.fnt" || echo "import did not give the sample back" >&2
printf '%-34s %8s KB   (goal: under 8 MB)\n' "import of a --scale 64 sheet" \
  "$(resident_kb "$hanfont" import "$work/sheet64.png" -o "$work/imported.fnt")"

# The sample derivation from Unifont: instructions beside the floor of a
# plain C program doing its fixed part (bench/floor_derive.c: reading the
# .hex font, composing every syllable from the cells once, writing them; the
# search for the cells is the rest, and has no floor short of another
# derivation), and the median wall time of 5 runs in this build and in the
# sanitizer build CI makes (goal: at most 0.5 s there).
# Usage of the second part: SANITIZED=DIR (default build-sanitize) when built.
unifont=/usr/share/unifont/unifont.hex
median_seconds() {
  for i in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    echo $((end - start))
  done | sort -n | awk 'NR == 3 { printf "%.2f", $1 / 1e9 }'
}
if [ -r "$unifont" ]; then
  derive() { "$1/hanfont/hanfont" derive "$unifont" -o "$work/derived.iyg" --to iyagi; }
  cc -O2 -static -o "$work/floor_derive" "$bench/floor_derive.c"
  tool=$(instructions "$build/hanfont/hanfont" derive "$unifont" -o "$work/derived.iyg" --to iyagi)
  floor=$(instructions "$work/floor_derive" "$unifont" "$work/derived.iyg" "$work/floor.iyg")
  ratio=$(awk -v a="$tool" -v b="$floor" 'BEGIN { printf "%.1f", a / b }')
  printf '%-34s %12s instructions   fixed part %12s   ratio %s (the rest is the search)\n' \
    "hanfont derive, Unifont sample" "$tool" "$floor" "$ratio"
  cmp -s "$work/derived.iyg" "$work/floor.iyg" || echo "derive and its floor disagree" >&2
  printf '%-34s %8s s\n' "hanfont derive, wall time" "$(median_seconds derive "$build")"
  sanitized=${SANITIZED:-build-sanitize}
  if [ -x "$sanitized/hanfont/hanfont" ]; then
    printf '%-34s %8s s   (goal: at most 0.5 s)\n' "hanfont derive, sanitizer build" "$(median_seconds derive "$sanitized")"
  else
    echo "hanfont derive, sanitizer build: not built ($sanitized; see .ci/run)"
  fi
else
  echo "hanfont derive: $unifont is not installed (Debian package unifont)"
fi

# Deriving from other fonts through FreeType, on 2 cores: the time from a
# TrueType font and how wrong the cells compose the syllables back.
figure() { awk -v key="$1" 'index($0, key) == 1 { sub(/.*\(/, ""); sub(/%\).*/, ""); print; exit }'; }
nanum=/usr/share/fonts/truetype/nanum/NanumGothic.ttf
if [ -r "$nanum" ]; then
  nanum_derive() { taskset -c 0,1 "$hanfont" derive "$nanum" -o "$work/nanum.fnt" --to reduced; }
  printf '%-34s %8s s   (goal: under 5 s)\n' "derive NanumGothic, 2 cores" "$(median_seconds nanum_derive)"
  "$hanfont" derive "$nanum" -o "$work/nanum.fnt" --to reduced --report > "$work/nanum.txt"
  printf '%-34s %7s %%   (goal: at most 30 %%)\n' "NanumGothic 16 px, ink wrong" \
    "$(figure 'ink pixels wrong' < "$work/nanum.txt")"
  printf '%-34s %7s %%   (goal: at most 30 %%)\n' "NanumGothic, KS X 1001 ink wrong" \
    "$(figure 'KS X 1001 ink pixels wrong' < "$work/nanum.txt")"
else
  echo "derive NanumGothic: $nanum is not installed (Debian package fonts-nanum)"
fi
gulim=/usr/share/fonts/X11/75dpi/gulim12.pcf.gz
if [ -r "$gulim" ]; then
  "$hanfont" derive "$gulim" -o "$work/gulim.fnt" --report > "$work/gulim.txt"
  printf '%-34s %7s %%   (goal: at most 12.5 %%)\n' "Baekmuk Gulim 12, ink wrong" \
    "$(figure 'ink pixels wrong' < "$work/gulim.txt")"
else
  echo "derive Baekmuk Gulim 12: $gulim is not installed (Debian package xfonts-baekmuk)"
fi

# hanfont c on an ATmega328P at 16 MHz under simavr: the firmware of the tests
# (every syllable of the 10x12 sample, timed with Timer1), its flash beside the
# raw font, the export's code and tables beyond its glyph data, and the mean
# cycles a composed glyph.
if command -v avr-gcc > /dev/null && command -v avr-size > /dev/null && command -v simavr > /dev/null; then
  "$build/pixpare/pixpare" "$work/sample.fnt" "$work/sample10x12.fnt" 10 12 < /dev/null > /dev/null
  "$build/hanfont/hanfont" c "$work/sample10x12.fnt" --size 10x12 -o "$work/sample.c"
  avr="-mmcu=atmega328p -DF_CPU=16000000UL -Os -std=c99"
  avr-gcc $avr -c "$work/sample.c" -o "$work/sample.o"
  avr-gcc $avr -I "$work" -DEXPORT_NAME=sample '-DEXPORT_HEADER="sample.h"' tests/avr/firmware.c "$work/sample.o" \
    -o "$work/firmware.elf"
  font=$(wc -c < "$work/sample10x12.fnt")
  flash=$(avr-size "$work/firmware.elf" | awk 'NR == 2 { print $1 + $2 }')
  export=$(avr-size "$work/sample.o" | awk 'NR == 2 { print $1 + $2 }')
  printf '%-34s %8s bytes flash   raw font %s bytes\n' "ATmega328P firmware (10x12)" "$flash" "$font"
  # The glyph data is the cells; the jamo are drawn from them. Every
  # function is kept here; a sketch keeps what it calls (below).
  printf '%-34s %8s bytes   (aim: under 1024)\n' "hanfont c code + tables, all kept" "$((export - font))"
  cycles=$(timeout 120 simavr -m atmega328p -f 16000000 "$work/firmware.elf" 2>&1 |
    sed -n 's/.*cycles per glyph \([0-9]*\) slowest \([0-9]*\).*/\1 (slowest \2)/p')
  printf '%-34s %8s cycles   (aim: under 1500)\n' "10x12 glyph on ATmega328P, mean" "$cycles"
else
  echo "hanfont c on ATmega328P: skipped (needs avr-gcc, avr-size and simavr)"
fi
# hanfont arduino for the Uno with Debian's toolchain (-DDECIMAL_DIG=9 works
# around Debian's AVR core): the frame example's flash beside an empty
# sketch, a sketch that only prints over Serial, and the example itself with
# its drawing call replaced by a read of a port (the core and the sketch's
# own loop); what is left is the library's code and tables beyond the cells.
if command -v arduino-builder > /dev/null && [ -d /usr/share/arduino/hardware/arduino/avr ]; then
  "$build/hanfont/hanfont" reduce "$work/sample.fnt" 10x12 -o "$work/merged10x12.fnt"
  "$build/hanfont/hanfont" arduino "$work/merged10x12.fnt" --size 10x12 --name hangul -o "$work/lib/hangul"
  mkdir -p "$work/empty" "$work/serial" "$work/unused"
  printf 'void setup() {\n}\n\nvoid loop() {\n}\n' > "$work/empty/empty.ino"
  printf "void setup() {\n  Serial.begin(115200);\n  Serial.write('#');\n}\n\nvoid loop() {\n}\n" > "$work/serial/serial.ino"
  sed -e 's/^  hangul_draw(.*$/  frame[0] = (uint8_t)text[PINB \& 15];/' -e '/^#include <hangul.h>$/d' -e 's/hangul_HEIGHT/12/' \
    "$work/lib/hangul/examples/hangul_frame/hangul_frame.ino" > "$work/unused/unused.ino"
  uno_flash() { # sketch: the flash arduino-builder reports
    mkdir -p "$work/build-$(basename "$1")"
    arduino-builder -compile -hardware /usr/share/arduino/hardware -tools /usr/share/arduino/hardware/tools \
      -libraries "$work/lib" -fqbn arduino:avr:uno -build-path "$work/build-$(basename "$1")" \
      -prefs compiler.cpp.extra_flags=-DDECIMAL_DIG=9 "$1" 2>&1 | sed -n 's/^Sketch uses \([0-9]*\) bytes.*/\1/p'
  }
  example=$(uno_flash "$work/lib/hangul/examples/hangul_frame/hangul_frame.ino")
  empty=$(uno_flash "$work/empty/empty.ino")
  serial=$(uno_flash "$work/serial/serial.ino")
  unused=$(uno_flash "$work/unused/unused.ino")
  cells=$(wc -c < "$work/merged10x12.fnt")
  printf '%-34s %8s bytes flash   empty sketch %s, Serial only %s, example without the font %s\n' \
    "Uno frame example (10x12)" "$example" "$empty" "$serial" "$unused"
  printf '%-34s %8s bytes   (aim: at most 1024)\n' "  beyond cells and Serial sketch" "$((example - serial - cells))"
  printf '%-34s %8s bytes   (aim: at most 1024)\n' "  beyond cells and example's core" "$((example - unused - cells))"
else
  echo "hanfont arduino on the Uno: skipped (needs Debian's arduino and arduino-builder)"
fi
# The reduction search (auto, the default) on 2 processors: the median wall
# time of 5 runs on the sample, its bold variant (each cell ORed with itself
# one column right) and a random font.
python3 - "$work/sample.fnt" "$work/bold.fnt" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
rows = [int.from_bytes(data[i:i + 2], 'big') for i in range(0, len(data), 2)]
open(sys.argv[2], 'wb').write(b''.join((r | r >> 1).to_bytes(2, 'big') for r in rows))
PY
python3 -c 'import random, sys; random.seed(16); sys.stdout.buffer.write(bytes(random.getrandbits(8) for _ in range(11520)))' > "$work/random.fnt"
two() { taskset -c 0,1 "$@"; }
# font, then the goals (or aims) for reduce and sizes.
for line in "sample goal:0.5 goal:3 aim:0.1 aim:0.5" "bold aim:0.3 aim:1.5" "random aim:0.3 aim:1.5"; do
  set -- $line
  font=$1 reduce_goal=$2 sizes_goal=$3 reduce_aim=${4:-} sizes_aim=${5:-}
  printf '%-34s %8s s   (%s s%s)\n' "reduce $font to 10x12, 2 cores" \
    "$(median_seconds two "$build/hanfont/hanfont" reduce "$work/$font.fnt" 10x12 -o "$work/reduced.fnt")" \
    "$(echo "$reduce_goal" | sed 's/:/: under /')" "${reduce_aim:+; $(echo "$reduce_aim" | sed 's/:/: under /') s}"
  printf '%-34s %8s s   (%s s%s)\n' "sizes $font, default sizes, 2 cores" \
    "$(median_seconds two "$build/hanfont/hanfont" sizes "$work/$font.fnt")" \
    "$(echo "$sizes_goal" | sed 's/:/: under /')" "${sizes_aim:+; $(echo "$sizes_aim" | sed 's/:/: under /') s}"
done
# The threads' extra work: the CPU time (user and system) of reduce to 10x12
# on up to eight processors beside one, and, as this machine's own share of
# it, that of each of eight copies on a processor each, run at once, beside
# one copy alone. The three take turns, 9 rounds, so that a machine that
# speeds up or slows down between them moves all three; each is the median
# of its runs, and each ratio the median of its rounds' ratios.
many=$(taskset -c 0-7 nproc)
for font in sample bold random; do
  python3 - "$many" "reduce $font, CPU on $many beside 1" "$build/hanfont/hanfont" reduce "$work/$font.fnt" 10x12 -o "$work/reduced.fnt" <<'PY'
import os, statistics, subprocess, sys
many, name, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
def cpu(runs):
    children = [subprocess.Popen(["taskset", "-c", cores] + command, stdout=subprocess.DEVNULL) for cores in runs]
    used = []
    for child in children:
        _, _, usage = os.wait4(child.pid, 0)
        used.append(usage.ru_utime + usage.ru_stime)
    return statistics.mean(used)
one, threads, copies = [], [], []
for _ in range(9):
    one.append(cpu(["0"]))
    threads.append(cpu(["0-%d" % (many - 1)]))
    copies.append(cpu([str(c) for c in range(many)]))
ratio = statistics.median(t / o for t, o in zip(threads, one))
machine = statistics.median(c / o for c, o in zip(copies, one))
print("%-34s %8.2f   (%.3f s of CPU on 1, %.3f s on %d; goal: at most 1.1; %d copies at once: %.2f)"
      % (name, ratio, statistics.median(one), statistics.median(threads), many, many, machine))
PY
done
# The same as instructions: callgrind runs one thread at a time, and with
# fair scheduling takes turns among them often enough that they race for
# the shared best and for each other's items much as on processors of their
# own. This is the threads' own work, without the kernel's wake-ups and page
# faults and the processors' shared caches.
for font in sample bold random; do
  one=$(instructions -c 0 "$build/hanfont/hanfont" reduce "$work/$font.fnt" 10x12 -o "$work/reduced.fnt")
  all=$(instructions -c 0-7 --fair-sched=yes "$build/hanfont/hanfont" reduce "$work/$font.fnt" 10x12 -o "$work/reduced.fnt")
  printf '%-34s %8s   (%s instructions on 1, %s on %s; goal: at most 1.1)\n' "reduce $font, work on $many beside 1" \
    "$(awk -v a="$all" -v b="$one" 'BEGIN { printf "%.2f", a / b }')" "$one" "$all" "$many"
done
# The editor page (make web; make web-test installs playwright-core).
web_page=${WEB_BUILD:-build-web}/hanfont-editor.html
if [ -f "$web_page" ] && [ -d web/node_modules/playwright-core ] && command -v chromium > /dev/null; then
  CHROMIUM=$(command -v chromium) node bench/web.mjs "$web_page"
else
  echo "editor page: skipped (needs make web, make web-test's playwright-core and chromium)"
fi
