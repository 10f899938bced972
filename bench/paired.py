#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Paired wall-time runs: a tool and its reference run one after the other,
# N times, standard output to /dev/null; prints the median of each and the
# median of the per-pair ratios. Each program is started by posix_spawn, so
# the measuring process adds the same small cost to both.
# Usage: paired.py RUNS -- TOOL ARGS... -- REFERENCE ARGS...
import os
import statistics
import sys
import time


def wall_ns(argv):
    null = os.open(os.devnull, os.O_WRONLY)
    start = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null, 1)])
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter_ns() - start
    os.close(null)
    if status != 0:
        sys.exit("paired.py: %s failed" % argv[0])
    return elapsed


def main():
    runs = int(sys.argv[1])
    rest = sys.argv[3:]
    split = rest.index("--")
    tool, reference = rest[:split], rest[split + 1:]
    pairs = [(wall_ns(tool), wall_ns(reference)) for _ in range(runs)]
    print("%.2f %.2f %.2f" % (statistics.median(t for t, _ in pairs) / 1e6,
                              statistics.median(r for _, r in pairs) / 1e6,
                              statistics.median(t / r for t, r in pairs)))


main()
