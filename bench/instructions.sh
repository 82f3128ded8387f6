#!/usr/bin/env bash
# Instruction counts of each loop body, and of each whole timed span, as the
# programs run them and written plainly, from valgrind's callgrind: unlike
# time, the count repeats exactly whatever else the machine does. Each case
# runs alone; both variants of a body or span share all other work, so the
# difference of their totals is what the program's version adds (per
# iteration for a loop body, per span for a whole span).
# Usage: bench/instructions.sh [bodies|spans|all] [build directory] [span...]
#   bodies  the loop bodies (ulvane-yelb-bench), about a minute each
#   spans   whole byte-wise and bulk spans (ulvane-yelb-spans): the
#           single-thread test and one MPI process; a byte-wise span writes
#           and reads 8 MiB byte by byte under valgrind, several minutes
#   span... only these spans (single_bytewise single_bulk mpi_bytewise
#           mpi_bulk); the default is every span the binary has
set -euo pipefail
what=${1:-all}
build=$(realpath "${2:-build/release}")
shift $(($# > 2 ? 2 : $#))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

count() {
  valgrind --tool=callgrind --callgrind-out-file="$2.out" "$1" --benchmark_filter="^$2/" \
    >/dev/null 2>&1
  awk '/^summary:/ {print $2}' "$2.out"
}

if [[ $what == bodies || $what == all ]]; then
  bench=$build/bench/ulvane-yelb-bench
  printf '%-24s %12s %16s %16s %14s\n' "loop body" iterations "program (Ir)" "plain (Ir)" "added/iter"
  for body in stream_cycle descriptor_cycle named_descriptor_cycle byte_write byte_read; do
    case $body in byte_*) iterations=1000000 ;; *) iterations=20000 ;; esac
    program=$(count "$bench" "${body}_program")
    plain=$(count "$bench" "${body}_plain")
    printf '%-24s %12d %16d %16d %14.4f\n' "$body" "$iterations" "$program" "$plain" \
      "$(awk -v a="$program" -v b="$plain" -v n="$iterations" 'BEGIN {print (a - b) / n}')"
  done
fi

if [[ $what == spans || $what == all ]]; then
  spans=$build/bench/ulvane-yelb-spans
  wanted=("$@")
  if ((${#wanted[@]} == 0)); then
    mapfile -t wanted < <("$spans" --benchmark_list_tests | sed -n 's|_program/.*||p')
  fi
  printf '%-24s %16s %16s %14s\n' "whole span" "program (Ir)" "plain (Ir)" "added/span"
  for span in "${wanted[@]}"; do
    program=$(count "$spans" "${span}_program")
    plain=$(count "$spans" "${span}_plain")
    printf '%-24s %16d %16d %14d\n' "$span" "$program" "$plain" $((program - plain))
  done
fi
