#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs every harness for SECONDS from its seed corpus in fuzz/corpus/NAME/;
# new inputs go to a scratch folder, a crash's input to BUILD/fuzz/.
# Usage: fuzz/run.sh BUILD SECONDS
set -eu
build=$1
seconds=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  mkdir "$work/$name"
  printf 'fuzz: %s for %s s\n' "$name" "$seconds"
  if ! "$build/fuzz/$name" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/fuzz/$name-" -print_final_stats=1 "$work/$name" "$seeds" > "$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log"
    printf 'fuzz: %s failed; the input is in %s/fuzz/\n' "$name" "$build" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$work/$name.log" || true
done
