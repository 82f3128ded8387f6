#!/usr/bin/env bash
# Instruction counts of each loop body as the program runs it and written
# plainly, from valgrind's callgrind: unlike time, the count repeats exactly
# whatever else the machine does. Each case runs alone with its fixed
# iteration count; both variants of a body share all other work, so the
# difference of their totals divided by the iterations is what the
# program's version adds per iteration.
# Usage: bench/instructions.sh [path/to/ulvane-yelb-bench]
set -euo pipefail
bench=$(realpath "${1:-build/release/bench/ulvane-yelb-bench}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

count() {
  valgrind --tool=callgrind --callgrind-out-file="$1.out" "$bench" --benchmark_filter="^$1/" \
    >/dev/null 2>&1
  awk '/^summary:/ {print $2}' "$1.out"
}

printf '%-24s %12s %16s %16s %14s\n' "loop body" iterations "program (Ir)" "plain (Ir)" "added/iter"
for body in stream_cycle descriptor_cycle named_descriptor_cycle byte_write byte_read; do
  case $body in byte_*) iterations=1000000 ;; *) iterations=20000 ;; esac
  program=$(count "${body}_program")
  plain=$(count "${body}_plain")
  printf '%-24s %12d %16d %16d %14.4f\n' "$body" "$iterations" "$program" "$plain" \
    "$(awk -v a="$program" -v b="$plain" -v n="$iterations" 'BEGIN {print (a - b) / n}')"
done
