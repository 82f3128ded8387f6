#!/usr/bin/env bash
# The blocks method against itself: COUNT comparisons of two directories
# in /dev/shm (one file system, so no true difference), at --alpha 0.5.
# Each headline figure's interval excludes no change with probability at
# most 0.5 / 12 = 4.2 % when the interval holds its level; the script
# prints the share seen over all the comparisons' rows, with its binomial
# 95 % margin, and the time each comparison took; then per figure how
# often its interval excluded no change, its mean half-width, and how much
# its ratio varied from one comparison to the next (the standard deviation
# of the log ratio): an interval that holds its level is about 2.4 times
# that spread wide at this alpha and 9 degrees of freedom, and a spread
# near or above the half-width shows what the intervals leave out.
# Usage: bench/blocks_calibration.sh [COUNT (20)] [build directory] [--time D] [--threads T]
# Run it on a quiet machine: 20 comparisons of the default 5 minutes take
# well over an hour; --time 1m makes it about 18 minutes.
set -euo pipefail
count=${1:-20}
build=$(realpath "${2:-build/release}")
shift $(($# > 2 ? 2 : $#))
compare=$build/ulvane-yelb-compare
[[ -x $compare ]] || { echo "no $compare: build it first" >&2; exit 2; }
[[ -d /dev/shm && -w /dev/shm ]] || { echo "/dev/shm is not writable here" >&2; exit 2; }
work=$(mktemp -d /dev/shm/ulvane-yelb-calibration-XXXXXX)
outs=$(mktemp -d)
trap 'rm -rf "$work" "$outs"' EXIT
mkdir "$work/a" "$work/b"

rows=0
excluded=0
for ((k = 1; k <= count; k++)); do
  start=$(date +%s.%N)
  "$compare" --alpha 0.5 "$@" --out "$outs/$k" "$work/a" "$work/b" >"$outs/$k.txt" 2>"$outs/$k.err"
  took=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN {printf "%.0f", e - s}')
  # The summary's rows: "test scope unit [1] vs [2] rounds ratio low high verdict ...".
  read -r n x < <(awk '/\[1\] vs \[2\]/ {n++; for (i = 1; i <= NF; i++) if ($i == "higher" || $i == "lower") {x++; break}}
                       END {print n + 0, x + 0}' "$outs/$k.txt")
  rows=$((rows + n))
  excluded=$((excluded + x))
  echo "comparison $k of $count: $x of $n intervals exclude no change ($took s)"
done
awk -v x="$excluded" -v n="$rows" 'BEGIN {
  nominal = 0.5 / 12
  margin = 1.96 * sqrt(nominal * (1 - nominal) / (n > 0 ? n : 1))
  share = n > 0 ? 100 * x / n : 0
  printf "%d of %d intervals excluded no change: %.1f %% (nominal %.1f %%, +-%.1f %% for %d rows)\n", x, n, share, 100 * nominal, 100 * margin, n
}'
echo "per figure: excluded, mean half-width, spread of the ratio between comparisons"
cat "$outs"/*.txt | awk '/\[1\] vs \[2\]/ && $8 != "-" {
  k = sprintf("%-18s %-8s", $1, $2)
  n[k]++; w[k] += 50 * ($10 - $9) / $8; l = log($8); m[k] += l; q[k] += l * l
  for (i = 11; i <= NF; i++) if ($i == "higher" || $i == "lower") { x[k]++; break }
}
END {
  for (k in n) {
    sd = n[k] > 1 ? sqrt((q[k] - m[k] * m[k] / n[k]) / (n[k] - 1)) : 0
    printf "  %s %2d of %2d  +-%.1f %%  %.1f %%\n", k, x[k], n[k], w[k] / n[k], 100 * sd
  }
}' | sort
