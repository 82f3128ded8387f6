#!/usr/bin/env python3
# The report of bench/blocks_calibration.sh: whether the blocks method's
# intervals hold their level when both directories are the same file
# system, so that every ratio's true value is 1.
#
# Each folder holds one condition's comparisons (condition.txt names it;
# comparison-NNN/ holds a comparison's export.json, the output of
# ulvane-yelb-results --json, with status.txt and wall.txt beside it).
# For every exported figure z = log_ratio / standard_error is Student t
# with the figure's degrees of freedom when the interval is sound, so its
# normal score s = inverse-normal(t-cdf(z)) is standard normal, and over n
# figures n * mean(s^2) is chi-square with n degrees of freedom. The
# report prints, per condition:
#   - per figure (test, scope): n, how many intervals excluded no change,
#     the mean score (a bias shows there, a spread too wide only in the
#     RMS), the RMS of the scores about 0 with the 99.9th percentile of
#     that RMS for n sound figures, and the mean half-width
#     (100 * quantile * standard_error, % on the log scale);
#   - the condition pooled: the exclusions against the exact one-sided
#     binomial 99 % upper bound at the nominal share alpha / family, and
#     the RMS against 0.85 below and its 99th percentile above (an RMS
#     well under 1 means intervals wider than they need be, one over the
#     bound intervals too narrow or ratios that drift);
#   - the mean wall time, the comparisons that exited non-zero, the
#     figures missing from the exports and the stalls seen;
# and then per figure over all the folders given together. Folders that
# name the same condition are pooled as one.
# Usage: bench/blocks_calibration.py [--markdown] FOLDER [FOLDER ...]
#        bench/blocks_calibration.py --self-test
# The folders come from bench/blocks_calibration.sh, which runs COUNT
# comparisons of about 65 s each at --time 1m (stalled-long about 4.5 min
# each); this report itself takes well under a second.
import json
import math
import os
import statistics
import sys
from fractions import Fraction

TESTS = ["files-streams", "files-descriptors", "bytewise-write", "bytewise-read",
         "bulk-write", "bulk-read"]
SCOPES = ["single", "overall"]
# An MPI job's comparison (ulvane-yelb-mpi --compare): process 0 alone,
# then every process at once.
CLIENT_SCOPES = ["one-client", "all-clients"]
# The headline figures of two directories, in the order the summary shows them.
FIGURES = [(t, s) for t in TESTS for s in SCOPES]
CLIENT_FIGURES = [(t, s) for t in TESTS for s in CLIENT_SCOPES]


def expected_figures(export):
    """The headline figures an export should hold: a job's or one client's."""
    return CLIENT_FIGURES if export.get("processes") else FIGURES

# Set by --latency: score the latency ratios of the export instead.
LATENCY = False

NORMAL = statistics.NormalDist()
# Tail probabilities are kept within [TINY, 1/2] so that the inverse normal
# stays finite: a score is then at most about 37 in size, which any RMS
# bound here fails by far.
TINY = 1e-300


# --- special functions --------------------------------------------------

def _beta_fraction(a, b, x):
    """Continued fraction of the incomplete beta function (modified Lentz)."""
    eps, floor = 1e-15, 1e-300
    qab, qap, qam = a + b, a + 1.0, a - 1.0
    c = 1.0
    d = 1.0 - qab * x / qap
    if abs(d) < floor:
        d = floor
    d = 1.0 / d
    h = d
    for m in range(1, 10000):
        m2 = 2 * m
        # Even step.
        aa = m * (b - m) * x / ((qam + m2) * (a + m2))
        d = 1.0 + aa * d
        if abs(d) < floor:
            d = floor
        c = 1.0 + aa / c
        if abs(c) < floor:
            c = floor
        d = 1.0 / d
        h *= d * c
        # Odd step.
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2))
        d = 1.0 + aa * d
        if abs(d) < floor:
            d = floor
        c = 1.0 + aa / c
        if abs(c) < floor:
            c = floor
        d = 1.0 / d
        delta = d * c
        h *= delta
        if abs(delta - 1.0) < eps:
            return h
    raise ArithmeticError(f"incomplete beta: no convergence for a={a} b={b} x={x}")


def regularized_beta(a, b, x):
    """I_x(a, b), the regularized incomplete beta function."""
    if x <= 0.0:
        return 0.0
    if x >= 1.0:
        return 1.0
    front = math.exp(math.lgamma(a + b) - math.lgamma(a) - math.lgamma(b)
                     + a * math.log(x) + b * math.log1p(-x))
    # The fraction converges fast only below its turning point; above it
    # the symmetry I_x(a, b) = 1 - I_(1-x)(b, a) is used.
    if x < (a + 1.0) / (a + b + 2.0):
        return front * _beta_fraction(a, b, x) / a
    return 1.0 - front * _beta_fraction(b, a, 1.0 - x) / b


def t_tail(t, df):
    """P(T <= -|t|) for Student t with df degrees of freedom."""
    x = df / (df + t * t)
    return 0.5 * regularized_beta(df / 2.0, 0.5, x)


def t_cdf(t, df):
    tail = t_tail(t, df)
    return 1.0 - tail if t > 0 else tail


def normal_score(z, df):
    """inverse-normal(t-cdf(z)), computed from the tail to keep its precision."""
    tail = min(max(t_tail(z, df), TINY), 0.5)
    s = -NORMAL.inv_cdf(tail)
    return s if z > 0 else -s


def regularized_gamma_lower(a, x):
    """P(a, x), the regularized lower incomplete gamma function."""
    if x <= 0.0:
        return 0.0
    log_front = -x + a * math.log(x) - math.lgamma(a)
    if x < a + 1.0:
        # Series.
        term = total = 1.0 / a
        ap = a
        for _ in range(100000):
            ap += 1.0
            term *= x / ap
            total += term
            if abs(term) < abs(total) * 1e-16:
                return total * math.exp(log_front)
        raise ArithmeticError(f"incomplete gamma series: no convergence for a={a} x={x}")
    # Continued fraction for Q(a, x) (modified Lentz).
    floor = 1e-300
    b = x + 1.0 - a
    c = 1.0 / floor
    d = 1.0 / b
    h = d
    for i in range(1, 100000):
        an = -i * (i - a)
        b += 2.0
        d = an * d + b
        if abs(d) < floor:
            d = floor
        c = b + an / c
        if abs(c) < floor:
            c = floor
        d = 1.0 / d
        delta = d * c
        h *= delta
        if abs(delta - 1.0) < 1e-16:
            return 1.0 - math.exp(log_front) * h
    raise ArithmeticError(f"incomplete gamma fraction: no convergence for a={a} x={x}")


def chi2_cdf(x, k):
    return regularized_gamma_lower(k / 2.0, x / 2.0)


def chi2_quantile(p, k):
    """The p quantile of chi-square with k degrees of freedom, by bisection."""
    lo, hi = 0.0, max(1.0, 2.0 * k)
    while chi2_cdf(hi, k) < p:
        lo, hi = hi, 2.0 * hi
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        if chi2_cdf(mid, k) < p:
            lo = mid
        else:
            hi = mid
        if hi - lo <= 1e-12 * hi:
            break
    return 0.5 * (lo + hi)


def rms_bound(p, n):
    """The p quantile of sqrt(mean(s^2)) over n standard normal scores."""
    return math.sqrt(chi2_quantile(p, n) / n)


def binomial_upper(n, p, level=Fraction(99, 100)):
    """The smallest k with P(X <= k) >= level for X binomial(n, p), exactly.

    p is a Fraction; the sum is kept in integers: P(X <= k) * den^n is
    sum over i <= k of comb(n, i) num^i (den - num)^(n - i)."""
    p = Fraction(p)
    num, den = p.numerator, p.denominator
    target = level * den ** n
    total = 0
    for k in range(n + 1):
        total += math.comb(n, k) * num ** k * (den - num) ** (n - k)
        if total >= target:
            return k
    return n


def nominal_share(alpha, family):
    """alpha / family as an exact fraction (alpha read as the decimal it was written as)."""
    return Fraction(str(alpha)).limit_denominator(10 ** 9) / int(family)


# --- reading the folders ------------------------------------------------

class Comparison:
    def __init__(self, path):
        self.path = path
        self.status = None
        self.wall = None
        self.export = None
        self.export_problem = None
        self.stalls_inflicted = 0
        self.neighbour_short = False


def read_text(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().strip()
    except OSError:
        return None


def read_comparison(path):
    c = Comparison(path)
    status = read_text(os.path.join(path, "status.txt"))
    if status is not None and status.lstrip("-").isdigit():
        c.status = int(status)
    wall = read_text(os.path.join(path, "wall.txt"))
    try:
        c.wall = float(wall) if wall is not None else None
    except ValueError:
        c.wall = None
    export = os.path.join(path, "export.json")
    try:
        with open(export, encoding="utf-8") as f:
            c.export = json.load(f)
        if not isinstance(c.export, dict) or not isinstance(c.export.get("figures"), list):
            c.export_problem = "no figures list"
            c.export = None
    except FileNotFoundError:
        reason = read_text(os.path.join(path, "export.err"))
        c.export_problem = "no export.json" + (f" ({reason.splitlines()[0]})" if reason else "")
    except (OSError, ValueError) as e:
        c.export_problem = f"unreadable export.json ({e})"
    # stalls.txt: one line per stall the script inflicted, "planned stop cont"
    # in seconds from the comparison's start, "-" where the process was gone.
    stalls = read_text(os.path.join(path, "stalls.txt"))
    if stalls:
        for line in stalls.splitlines():
            words = line.split()
            if len(words) >= 3 and not line.startswith("#") and words[1] != "-":
                c.stalls_inflicted += 1
    neighbour = read_text(os.path.join(path, "neighbour.txt"))
    c.neighbour_short = neighbour is not None and neighbour.startswith("ended early")
    return c


def read_folder(folder):
    condition = read_text(os.path.join(folder, "condition.txt"))
    if not condition:
        condition = os.path.basename(os.path.normpath(folder))
        print(f"note: {folder} has no condition.txt; calling it {condition}", file=sys.stderr)
    names = sorted(n for n in os.listdir(folder)
                   if n.startswith("comparison-") and os.path.isdir(os.path.join(folder, n)))
    return condition.split()[0], [read_comparison(os.path.join(folder, n)) for n in names]


# --- statistics of a group of figures -----------------------------------

class Figure:
    """One exported figure's z, score, verdict and half-width."""
    __slots__ = ("key", "z", "score", "excluded", "half_width", "p", "disagrees")

    def __init__(self, record, p):
        if "call" in record:  # a latency ratio: its call and percentile
            self.key = (f'{record["test"]} {record["call"]}',
                        f'{record["scope"]} {record["percentile"]}')
        else:
            self.key = (str(record["test"]), str(record["scope"]))
        se = float(record["standard_error"])
        log_ratio = float(record["log_ratio"])
        df = float(record["degrees_of_freedom"])
        q = float(record["quantile"])
        if not (se > 0 and df > 0 and math.isfinite(log_ratio) and math.isfinite(q)):
            raise ValueError("standard error or degrees of freedom not positive")
        self.z = log_ratio / se
        self.score = normal_score(self.z, df)
        self.excluded = record.get("verdict") in ("higher", "lower")
        self.half_width = 100.0 * q * se
        self.p = p
        # The verdict is "higher" or "lower" exactly when |z| > quantile, or,
        # for a latency ratio whose interval is its percentiles' resolution
        # on a side (at_resolution), when that wider interval excludes 1;
        # a disagreement means the export and this report read it differently.
        if record.get("at_resolution"):
            low, high = float(record["low"]), float(record["high"])
            self.disagrees = self.excluded != (low > 1 or high < 1)
        else:
            self.disagrees = self.excluded != (abs(self.z) > q)


def collect(comparisons):
    figures, missing, invalid, problems = [], 0, 0, []
    shares = set()
    for c in comparisons:
        if c.export is None:
            missing += len(FIGURES)
            problems.append(f"{os.path.basename(c.path)}: {c.export_problem}")
            continue
        e = c.export
        try:
            p = nominal_share(e.get("alpha", 0.5),
                              e.get("latency_family" if LATENCY else "family", len(FIGURES)))
        except (ValueError, ZeroDivisionError, TypeError):
            p = nominal_share(0.5, len(FIGURES))
        shares.add(p)
        seen = set()
        records = e.get("latency", []) if LATENCY else e["figures"]
        if not isinstance(records, list):
            records = []
        for record in records:
            try:
                f = Figure(record, p)
            except (KeyError, TypeError, ValueError, ArithmeticError):
                invalid += 1
                continue
            seen.add(f.key)
            figures.append(f)
        if not LATENCY:
            missing += sum(1 for k in expected_figures(e) if k not in seen)
    return figures, missing, invalid, problems, shares


def rms(scores):
    return math.sqrt(sum(s * s for s in scores) / len(scores)) if scores else float("nan")


def figure_keys(figures):
    known = FIGURES + CLIENT_FIGURES
    keys = [k for k in known if any(f.key == k for f in figures)]
    keys += sorted({f.key for f in figures} - set(known))
    return keys


# --- output -------------------------------------------------------------

def table(headers, rows, right, markdown):
    """Aligned columns; right[i] says whether column i is right-aligned."""
    cells = [[str(c) for c in row] for row in rows]
    if markdown:
        out = ["| " + " | ".join(headers) + " |",
               "|" + "|".join("---:" if r else ":---" for r in right) + "|"]
        out += ["| " + " | ".join(row) + " |" for row in cells]
        return "\n".join(out)
    widths = [max(len(h), *(len(row[i]) for row in cells)) if cells else len(h)
              for i, h in enumerate(headers)]

    def line(row):
        parts = [c.rjust(w) if r else c.ljust(w) for c, w, r in zip(row, widths, right)]
        return "  " + "  ".join(parts).rstrip()
    return "\n".join([line(headers)] + [line(row) for row in cells])


def heading(text, markdown):
    return f"### {text}" if markdown else f"{text}\n{'=' * len(text)}"


def fmt(x, digits=2):
    return "-" if x is None or (isinstance(x, float) and not math.isfinite(x)) else f"{x:.{digits}f}"


def verdict_word(ok):
    return "PASS" if ok else "FAIL"


def per_figure_table(figures, markdown, with_excl=True):
    rows = []
    for key in figure_keys(figures):
        group = [f for f in figures if f.key == key]
        n = len(group)
        scores = [f.score for f in group]
        value = rms(scores)
        bound = rms_bound(0.999, n)
        row = [key[0], key[1], n]
        if with_excl:
            row.append(sum(f.excluded for f in group))
        row += [fmt(statistics.fmean(scores)), fmt(value), fmt(bound), verdict_word(value <= bound),
                fmt(statistics.fmean(f.half_width for f in group))]
        rows.append(row)
    headers = ["test", "scope", "n"] + (["excl"] if with_excl else []) + \
              ["mean s", "RMS", "RMS 99.9 %", "check", "half-width %"]
    right = [False, False, True] + ([True] if with_excl else []) + [True, True, True, False, True]
    return table(headers, rows, right, markdown)


def pooled_table(figures, shares, markdown):
    n = len(figures)
    if n == 0:
        return "  no figures"
    excluded = sum(f.excluded for f in figures)
    p = next(iter(shares)) if len(shares) == 1 else \
        Fraction(sum(f.p for f in figures), n)  # mixed levels: their mean
    k = binomial_upper(n, p)
    value = rms([f.score for f in figures])
    high = rms_bound(0.99, n)
    rows = [
        ["exclusions", f"{excluded} of {n} ({100 * excluded / n:.2f} %)",
         f"<= {k} (nominal {100 * float(p):.2f} %, binomial 99 %)", verdict_word(excluded <= k)],
        ["RMS, not too low", fmt(value, 3), ">= 0.85", verdict_word(value >= 0.85)],
        ["RMS, not too high", fmt(value, 3), f"<= {high:.3f} (chi-square 99 %, n {n})",
         verdict_word(value <= high)],
    ]
    return table(["check", "value", "bound", "result"], rows, [False, True, False, False], markdown)


def condition_report(condition, folders, comparisons, markdown):
    figures, missing, invalid, problems, shares = collect(comparisons)
    lines = [heading(f"{condition}: {len(comparisons)} comparisons", markdown), ""]
    walls = [c.wall for c in comparisons if c.wall is not None]
    nonzero = [c for c in comparisons if c.status not in (0, None)]
    unknown = sum(1 for c in comparisons if c.status is None)
    seen = [sum(v for v in c.export.get("stalls", {}).values() if isinstance(v, (int, float)))
            for c in comparisons if c.export is not None and isinstance(c.export.get("stalls"), dict)]
    facts = [
        f"folders: {', '.join(folders)}",
        f"mean wall time {fmt(statistics.fmean(walls), 1) if walls else '-'} s per comparison",
        f"exited non-zero: {len(nonzero)}" +
        (" (" + ", ".join(f"{os.path.basename(c.path)}: {c.status}" for c in nonzero) + ")"
         if nonzero else "") + (f"; status not recorded: {unknown}" if unknown else ""),
        f"figures exported {len(figures)}, missing {missing} of {len(FIGURES) * len(comparisons)}" +
        (f", unreadable {invalid}" if invalid else ""),
        f"mean half-width {fmt(statistics.fmean(f.half_width for f in figures)) if figures else '-'} %"
        " (log scale)",
        f"stalls the comparisons counted: {int(sum(seen))}" +
        (f"; stalls inflicted: {sum(c.stalls_inflicted for c in comparisons)}"
         if any(c.stalls_inflicted for c in comparisons) else ""),
    ]
    short = sum(c.neighbour_short for c in comparisons)
    if short:
        facts.append(f"the neighbour load ended before the comparison: {short}")
    disagree = sum(f.disagrees for f in figures)
    if disagree:
        facts.append(f"verdicts that disagree with |z| > quantile: {disagree}")
    if len(shares) > 1:
        facts.append("the comparisons had different alpha / family; the pooled bound uses their mean")
    lines += [("- " if markdown else "  ") + fact for fact in facts]
    lines += [("- " if markdown else "  ") + problem for problem in problems[:10]]
    if len(problems) > 10:
        lines.append(("- " if markdown else "  ") + f"... and {len(problems) - 10} more")
    lines.append("")
    if figures:
        lines += ["Per figure:" if not markdown else "Per figure:", "",
                  per_figure_table(figures, markdown), "",
                  "Pooled:", "", pooled_table(figures, shares, markdown), ""]
    else:
        lines += ["  no figures to judge", ""]
    return lines, figures, shares


def report(folders, markdown):
    groups = {}
    order = []
    for folder in folders:
        if not os.path.isdir(folder):
            sys.exit(f"{folder}: not a folder")
        condition, comparisons = read_folder(folder)
        if condition not in groups:
            groups[condition] = ([], [])
            order.append(condition)
        groups[condition][0].append(folder)
        groups[condition][1].extend(comparisons)
    everything, all_shares = [], set()
    out = []
    for condition in order:
        lines, figures, shares = condition_report(condition, *groups[condition], markdown)
        out += lines
        everything += figures
        all_shares |= shares
    if len(order) > 1 and everything:
        out += [heading(f"All conditions: {', '.join(order)}", markdown), "",
                "Per figure:", "", per_figure_table(everything, markdown), "",
                "Pooled:", "", pooled_table(everything, all_shares, markdown), ""]
    print("\n".join(out).rstrip())


# --- self-test ----------------------------------------------------------

def self_test():
    failures = 0

    def check(name, got, want, tolerance):
        nonlocal failures
        ok = abs(got - want) <= tolerance
        failures += not ok
        print(f"  {'ok  ' if ok else 'FAIL'} {name}: {got:.6g} (want {want:.6g} +- {tolerance:g})")

    print("Student t distribution function")
    check("t cdf(2.262, 9)", t_cdf(2.262, 9), 0.975, 1e-4)
    check("t cdf(2.2621572, 9)", t_cdf(2.2621572, 9), 0.975, 1e-7)
    check("t cdf(1, 1) (Cauchy)", t_cdf(1.0, 1), 0.75, 1e-12)
    check("t cdf(-2, 2) (closed form)", t_cdf(-2.0, 2), 0.5 - 1 / math.sqrt(6), 1e-12)
    check("t cdf(0, 9)", t_cdf(0.0, 9), 0.5, 1e-15)
    check("t cdf(3.25, 9)", t_cdf(3.2498355, 9), 0.995, 1e-7)
    check("t cdf(1.959964, 1e7) (normal)", t_cdf(1.959964, 1e7), 0.975, 1e-6)
    # Far tails against closed forms computed without cancellation.
    check("log10 t cdf(-1000, 1) (far tail)", math.log10(t_cdf(-1000.0, 1)),
          math.log10(math.atan(1e-3) / math.pi), 1e-9)
    r = math.sqrt(2.0 + 1e8)
    check("log10 t cdf(-1e4, 2) (far tail)", math.log10(t_cdf(-1e4, 2)),
          math.log10(1.0 / ((r + 1e4) * r)), 1e-9)
    print("normal scores")
    check("score(2.2621572, 9)", normal_score(2.2621572, 9), 1.959964, 1e-5)
    check("score(-2.2621572, 9)", normal_score(-2.2621572, 9), -1.959964, 1e-5)
    check("score(1e40, 9) (clamped, finite)", normal_score(1e40, 9), -NORMAL.inv_cdf(TINY), 1e-9)
    print("chi-square quantiles")
    check("chi2 0.99 (10)", chi2_quantile(0.99, 10), 23.209, 1e-3)
    check("chi2 0.999 (20)", chi2_quantile(0.999, 20), 45.315, 1e-3)
    check("chi2 0.95 (1)", chi2_quantile(0.95, 1), 3.841459, 1e-5)
    check("chi2 0.99 (100)", chi2_quantile(0.99, 100), 135.807, 1e-3)
    check("chi2 cdf(3, 2) (closed form)", chi2_cdf(3.0, 2), 1 - math.exp(-1.5), 1e-13)
    # Wilson-Hilferty, close for many degrees of freedom.
    check("chi2 0.999 (2000)", chi2_quantile(0.999, 2000),
          2000 * (1 - 2 / 18000 + 3.090232 * math.sqrt(2 / 18000)) ** 3, 0.1)
    print("binomial upper bounds")
    check("binomial 99 % (10, 1/2)", binomial_upper(10, Fraction(1, 2)), 9, 0)
    k = binomial_upper(240, Fraction(1, 24))

    def cdf(n, p, k):  # independent check in floating point
        return sum(math.exp(math.lgamma(n + 1) - math.lgamma(i + 1) - math.lgamma(n - i + 1)
                            + i * math.log(p) + (n - i) * math.log1p(-p)) for i in range(k + 1))
    ok = cdf(240, 1 / 24, k) >= 0.99 > cdf(240, 1 / 24, k - 1)
    failures += not ok
    print(f"  {'ok  ' if ok else 'FAIL'} binomial 99 % (240, 1/24): {k}"
          f" (P(X <= {k}) = {cdf(240, 1 / 24, k):.5f}, P(X <= {k - 1}) = {cdf(240, 1 / 24, k - 1):.5f})")
    check("nominal share 0.5 / 12", float(nominal_share(0.5, 12)), 1 / 24, 0)
    print("RMS bounds")
    check("RMS 99.9 % (20)", rms_bound(0.999, 20), math.sqrt(45.315 / 20), 1e-4)
    print("scores of t draws are standard normal")
    rng = __import__("random").Random(1)
    draws = []
    for _ in range(4000):
        z = rng.gauss(0, 1) / math.sqrt(sum(rng.gauss(0, 1) ** 2 for _ in range(9)) / 9)
        draws.append(normal_score(z, 9))
    check("RMS of 4000 scores of t(9) draws", rms(draws), 1.0, 3 * 0.0112)
    print("all ok" if failures == 0 else f"{failures} failed")
    return 0 if failures == 0 else 1


def main(argv):
    markdown = False
    folders = []
    for arg in argv:
        if arg == "--self-test":
            return self_test()
        if arg == "--markdown":
            markdown = True
        elif arg == "--latency":
            global LATENCY
            LATENCY = True
        elif arg in ("-h", "--help"):
            print("usage: bench/blocks_calibration.py [--markdown] [--latency] FOLDER [FOLDER ...]\n"
                  "  --latency: the latency ratios (p50 and p99 per call) instead of the rates\n"
                  "       bench/blocks_calibration.py --self-test")
            return 0
        elif arg.startswith("--"):
            print(f"unknown option {arg}", file=sys.stderr)
            return 2
        else:
            folders.append(arg)
    if not folders:
        print("usage: bench/blocks_calibration.py [--markdown] FOLDER [FOLDER ...]", file=sys.stderr)
        return 2
    report(folders, markdown)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
