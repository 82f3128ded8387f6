#!/usr/bin/env python3
# How long a blocks comparison would take to reach a given precision, from
# its own first stage: per headline figure of OUT/blocks.csv (two
# directories), the variance of one round's log ratio from the first 20
# rounds (10 batches of one turn, 2 rounds, as the comparison takes it),
# the rounds that bring the figure's simultaneous interval (Student t,
# 9 df, Bonferroni over 12 figures) within +-PRECISION % in whole first
# stages, and those rounds times the wall time of one round (its untimed
# work included, from the round_seconds column; the blocks' timed seconds
# in files written without it).
# Usage: bench/blocks_time_to_precision.py OUT/blocks.csv [PRECISION (1)] [ALPHA (0.05)]
import csv, math, sys
from collections import defaultdict

def t_pdf(x, df):
    return math.gamma((df + 1) / 2) / (math.sqrt(df * math.pi) * math.gamma(df / 2)) * (1 + x * x / df) ** (-(df + 1) / 2)

# Simpson's rule from 0 to x: enough for a quantile to three decimals.
def t_cdf(x, df, steps=20000):
    h = x / steps
    s = t_pdf(0, df) + t_pdf(x, df)
    for i in range(1, steps):
        s += (4 if i % 2 else 2) * t_pdf(i * h, df)
    return 0.5 + s * h / 3

def t_quantile(p, df):
    lo, hi = 0.0, 50.0
    for _ in range(60):
        mid = (lo + hi) / 2
        if t_cdf(mid, df) < p: lo = mid
        else: hi = mid
    return (lo + hi) / 2

path = sys.argv[1]
precision = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
alpha = float(sys.argv[3]) if len(sys.argv) > 3 else 0.05
t = t_quantile(1 - alpha / 24, 9)
rows = list(csv.DictReader(open(path)))
ref = rows[0]['directory']
fig = defaultdict(lambda: defaultdict(lambda: defaultdict(list)))
secs = defaultdict(lambda: defaultdict(float))
for r in rows:
    k = (r['test'], r['scope'])
    fig[k][int(r['round'])][r['directory'] == ref].append(math.log(float(r['rate'])))
    wall = float(r.get('round_seconds') or 0)
    if wall > 0:
        secs[k][int(r['round'])] = wall
    else:
        secs[k][int(r['round'])] += float(r['seconds'])
total = 0
print(f"t = {t:.3f}")
for k, rounds in fig.items():
    if any(not rounds[n][False] or not rounds[n][True] for n in range(1, 21)):
        print(f"{k[0]:18} {k[1]:8} fewer than 20 rounds after round 0")
        continue
    lr = []
    for n in range(1, 21):
        d = rounds[n]
        lr.append(sum(d[False]) / len(d[False]) - sum(d[True]) / len(d[True]))
    batches = [sum(lr[i:i + 2]) / 2 for i in range(0, 20, 2)]
    m = sum(batches) / 10
    var = 2 * sum((b - m) ** 2 for b in batches) / 9
    need = math.ceil((t * math.sqrt(var) / math.log(1 + precision / 100)) ** 2)
    need = max(20, (need + 19) // 20 * 20)
    per_round = sum(secs[k][n] for n in range(1, 21)) / 20
    total += need * per_round
    print(f"{k[0]:18} {k[1]:8} sd {100*math.sqrt(var):5.2f}%  rounds {need:6d}  round {per_round:.3f} s  time {need*per_round:7.1f} s")
print(f"all: {total:.0f} s")
