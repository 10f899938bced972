#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs every harness for SECONDS from its seed corpus in fuzz/corpus/NAME/,
# JOBS (default 2) at a time, with the words of fuzz/hanfont.dict; new inputs
# go to a scratch folder, a crash's input to BUILD/fuzz/. The harnesses'
# own output (usage texts, reports) is thrown away; libFuzzer's and the
# sanitizers' stays. No input of 16 KB has a reason to ask for a quarter of
# a gigabyte at once, so one that does is a fault.
# Usage: fuzz/run.sh BUILD SECONDS [JOBS]
set -eu
if [ "$1" = --one ]; then
  # One harness: --one BUILD SECONDS WORK SEEDS
  build=$2 seconds=$3 work=$4 seeds=$5
  name=$(basename "$seeds")
  mkdir "$work/$name"
  if "$build/fuzz/$name" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -close_fd_mask=3 -dict=fuzz/hanfont.dict -artifact_prefix="$build/fuzz/$name-" -print_final_stats=1 \
    "$work/$name" "$seeds" > "$work/$name.log" 2>&1; then
    echo ok > "$work/$name.result"
  else
    echo failed > "$work/$name.result"
  fi
  exit 0
fi
build=$1
seconds=$2
jobs=${3:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'fuzz: every harness for %s s, %s at a time\n' "$seconds" "$jobs"
ls -d fuzz/corpus/*/ | xargs -n 1 -P "$jobs" sh "$0" --one "$build" "$seconds" "$work"
failed=0
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  if [ "$(cat "$work/$name.result")" = ok ]; then
    printf 'fuzz: %s: ' "$name"
    grep -E '^stat::number_of_executed_units' "$work/$name.log" || echo
  else
    tail -n 60 "$work/$name.log"
    printf 'fuzz: %s failed; the input is in %s/fuzz/\n' "$name" "$build" >&2
    failed=1
  fi
done
exit "$failed"
