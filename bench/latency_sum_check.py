#!/usr/bin/env python3
"""The sum of a cycle's mean call latencies against the rate blocks' cycle.

Usage: bench/latency_sum_check.py OUT/   (a --latency comparison's folder)

For each directory, file-handling test and scope it prints the mean time
of one cycle in the rate blocks (blocks.csv: seconds / count, rounds after
round 0), the sum of the mean latencies of the cycle's calls (latency.csv),
and the second over the first. The latency blocks add one clock reading
per call and the histograms' fills between cycles, which the sum leaves
out; what is left is the same calls, so the two should agree within a few
per cent.
"""
import csv
import os
import sys
from collections import defaultdict


def main(argv):
    if len(argv) != 1 or not os.path.isdir(argv[0]):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    out = argv[0]
    cycle = defaultdict(lambda: [0.0, 0])  # (dir, test, scope) -> seconds, cycles
    with open(os.path.join(out, "blocks.csv"), newline="") as f:
        for row in csv.DictReader(f):
            if row["test"].startswith("files-") and int(row["round"]) > 0:
                entry = cycle[(row["directory"], row["test"], row["scope"])]
                entry[0] += float(row["seconds"])
                entry[1] += int(row["count"])
    calls = defaultdict(lambda: [0, 0])  # (dir, test, scope, call) -> ns, count
    with open(os.path.join(out, "latency.csv"), newline="") as f:
        for row in csv.DictReader(f):
            entry = calls[(row["directory"], row["test"], row["scope"], row["call"])]
            entry[0] += int(row["sum_ns"])
            entry[1] += int(row["count"])
    print(f"{'directory':<12} {'test':<18} {'scope':<8} {'rate cycle us':>14} "
          f"{'sum of means us':>16} {'ratio':>7}")
    for (directory, test, scope), (seconds, count) in sorted(cycle.items()):
        means = [ns / n for (d, t, s, _), (ns, n) in calls.items()
                 if (d, t, s) == (directory, test, scope) and n > 0]
        if not means or count == 0:
            continue
        rate_us = seconds / count * 1e6
        # A team block's seconds are its longest thread's and its count
        # each thread's, so seconds / count is one thread's cycle there too.
        sum_us = sum(means) / 1000
        print(f"{directory:<12} {test:<18} {scope:<8} {rate_us:>14.3f} {sum_us:>16.3f} "
              f"{sum_us / rate_us:>7.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
