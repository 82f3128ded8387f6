#!/usr/bin/env python3
"""Writes fixtures/blocks-out/, the output folder of a paired-blocks
comparison of two directories, with seeded rates, and prints each headline
figure's ratio and interval worked out here (mpmath's Student t), for the
results tool's test to check against. Run from tests/results/:
    python3 make_blocks_fixture.py
"""
import json
import math
import os
import random

import mpmath

random.seed(20261215)
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "blocks-out")
directories = ["disk", "shm, \"fast\""]
tests = ["files-streams", "files-descriptors", "bytewise-write", "bytewise-read", "bulk-write",
         "bulk-read"]
# The true ratio of shm to disk per test, and the rounds taken per scope.
truth = {"files-streams": 1.4, "files-descriptors": 1.8, "bytewise-write": 1.17,
         "bytewise-read": 1.0, "bulk-write": 0.8, "bulk-read": 1.02}
# Two first stages of 20 rounds each, three for one figure; one figure
# stopped before its first stage ended, one a few rounds past a first stage
# (those rounds are left out of the estimate).
rounds = {(t, s): 40 for t in tests for s in ("single", "overall")}
rounds[("files-streams", "single")] = 60
rounds[("bytewise-read", "overall")] = 43
rounds[("bulk-read", "overall")] = 15
base = {"files-streams": 20000.0, "files-descriptors": 60000.0, "bytewise-write": 5e6,
        "bytewise-read": 9e6, "bulk-write": 1.5e9, "bulk-read": 4e9}

rows = []
for test in tests:
    for scope in ("single", "overall"):
        for r in range(rounds[(test, scope)] + 1):
            first_row = len(rows)
            level = random.choice([1.0, 0.6])  # the machine's slow swings, shared by the round
            for position, d in enumerate([0, 1, 1, 0]):
                rate = base[test] * level * (truth[test] if d == 1 else 1.0)
                rate *= math.exp(random.gauss(0, 0.12))
                # A team block's rate is that of its 2 threads together.
                threads = 2 if scope == "overall" else 1
                count = max(1, round(rate * 0.05 / threads))
                # As a block's timer would give them, to a few digits.
                seconds = float("%.6g" % (threads * count / rate))
                rate = float("%.7g" % (threads * count / seconds))
                # Odd rounds start with the other directory (B A A B): each
                # directory's blocks keep their draws and take the places
                # that directory has in that round.
                place = position if r % 2 == 0 else {0: 1, 3: 2, 1: 0, 2: 3}[position]
                rows.append([directories[d], test, scope, r, place, count, seconds, rate, 0])
            # The round's wall time: its blocks and about a third more untimed.
            wall = float("%.6g" % (1.3 * sum(row[6] for row in rows[first_row:])))
            for row in rows[first_row:]:
                row[8] = wall


def field(text):
    if any(c in text for c in ",\"\r\n"):
        return "\"" + text.replace("\"", "\"\"") + "\""
    return text


os.makedirs(os.path.join(here, "disk"), exist_ok=True)
with open(os.path.join(here, "blocks.csv"), "w") as out:
    out.write("directory,test,scope,round,position,count,seconds,rate,round_seconds\n")
    for d, test, scope, r, p, count, seconds, rate, wall in rows:
        out.write(f"{field(d)},{test},{scope},{r},{p},{count},{seconds:.6g},{rate:.7g},{wall:.6g}\n")
comparison = {"method": "blocks", "alpha": 0.05, "margin_percent": 0, "precision_percent": 5,
              "time_budget_seconds": 120, "threads": 2, "block_seconds": 0.05,
              "directories": directories, "stopped_signal": None,
              "overruns": [{"test": "bulk-write", "scope": "overall", "share_seconds": 5.0,
                            "seconds": 6.2}]}
with open(os.path.join(here, "comparison.json"), "w") as out:
    json.dump(comparison, out, indent=2)
    out.write("\n")
with open(os.path.join(here, "disk", "environment.json"), "w") as out:
    json.dump({"directory": "/srv/disk", "filesystem": "ext4", "mount_source": "/dev/vda1",
               "threads": 2}, out, indent=2)
    out.write("\n")

# The estimates, from the numbers as written.
mpmath.mp.dps = 30
def cdf(t): return 1 - 0.5 * mpmath.betainc(4.5, 0.5, 0, 9 / (9 + t * t), regularized=True)
quantile = float(mpmath.findroot(lambda t: cdf(t) - (1 - mpmath.mpf(0.05) / 24), 3))
for test in tests:
    for scope in ("single", "overall"):
        by_round = {}
        for d, t, s, r, p, count, seconds, rate, wall in rows:
            if t == test and s == scope and r > 0:
                by_round.setdefault(r, {0: [], 1: []})[directories.index(d)].append(math.log(rate))
        x = [sum(v[1]) / len(v[1]) - sum(v[0]) / len(v[0]) for _, v in sorted(by_round.items())]
        # Whole first stages of 20 rounds; batches of whole turns (2 rounds).
        n = len(x) // 20 * 20
        if n == 0:
            print(test, scope, len(x), "too few")
            continue
        x = x[:n]

        def batch_variance(values):
            length = len(values) // 10
            means = [sum(values[length * b:length * b + length]) / length for b in range(10)]
            grand = sum(means) / 10
            return sum((m - grand) ** 2 for m in means) / 9 * length

        variance = batch_variance(x)
        if n > 20:
            variance = max(variance, batch_variance(x[20:]))
        mean = sum(x) / n
        half = quantile * math.sqrt(variance / n)
        print(test, scope, n, "%.3f %.3f %.3f" % (math.exp(mean), math.exp(mean - half),
                                                  math.exp(mean + half)))
