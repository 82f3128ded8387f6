#!/usr/bin/env bash
# Instruction counts of each loop body, and of each whole timed span, as the
# programs run them and written plainly, from valgrind's callgrind: unlike
# time, the count repeats exactly whatever else the machine does. Each case
# runs alone; both variants of a body or span share all other work, so the
# difference of their totals is what the program's version adds (per
# iteration for a loop body, per span for a whole span).
# Usage: bench/instructions.sh [bodies|spans|blocks|latency|all] [build directory] [span...]
#        bench/instructions.sh unchanged BUILD OTHER_BUILD
#        bench/instructions.sh exact BUILD OTHER_BUILD
#   bodies  the loop bodies (ulvane-yelb-bench), about a minute each
#   blocks  one block of each test of the comparison program
#           (ulvane-yelb-block-bench) against the same calls written
#           plainly: what a block adds per iteration (per block for the
#           bulk tests), a few minutes
#   unchanged  the benchmark's span functions disassembled in two builds
#           (span_disassembly.sh) and compared: the same instructions, or
#           the difference
#   exact   one block of each test counted within run_block alone (symbols
#           bound at start), which repeats to the instruction from run to
#           run, where a whole run's total varies by some hundreds: the
#           block's program in two builds side by side
#   latency a clock reading and a latency histogram's fill (the blocks'
#           array against Boost.Histogram), per call, under a minute
#   spans   whole byte-wise and bulk spans (ulvane-yelb-spans): the
#           single-thread test and one MPI process; a byte-wise span writes
#           and reads 8 MiB byte by byte under valgrind, several minutes
#   span... only these spans (single_bytewise single_bulk mpi_bytewise
#           mpi_bulk); the default is every span the binary has
set -euo pipefail
what=${1:-all}
here=$(dirname "$(realpath "$0")")
if [[ $what == unchanged ]]; then
  functions=('run_bytewise_test(std::ostream&)' 'run_bulk_test(std::ostream&)'
    'run_file_handling_tests(std::ostream&)' 'run_transfer_region(std::ostream&)'
    'run_stream_files_region(std::ostream&)' 'run_descriptor_files_region(std::ostream&)')
  a=$("$here/span_disassembly.sh" "$2/ulvane-yelb" "${functions[@]}")
  b=$("$here/span_disassembly.sh" "$3/ulvane-yelb" "${functions[@]}")
  [[ $(grep -c . <<<"$a") -gt ${#functions[@]} ]] || { echo "no span functions found" >&2; exit 2; }
  if diff <(echo "$a") <(echo "$b"); then
    echo "the span functions are the same instructions in both builds ($(wc -l <<<"$a") lines)"
  fi
  exit
fi
if [[ $what == exact ]]; then
  a=$(realpath "$2")/bench/ulvane-yelb-block-bench
  b=$(realpath "$3")/bench/ulvane-yelb-block-bench
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work"
  within() {
    LD_BIND_NOW=1 valgrind --tool=callgrind --callgrind-out-file=exact.out \
      --toggle-collect='engine::run_block*' "$1" --benchmark_filter="^$2_program/" >/dev/null 2>&1
    awk '/^summary:/ {print $2}' exact.out
  }
  printf '%-24s %16s %16s %10s\n' "block" "first (Ir)" "second (Ir)" "second-first"
  for test in stream_files descriptor_files named_descriptor_files byte_write byte_read bulk_read \
    bulk_write; do
    first=$(within "$a" "$test")
    second=$(within "$b" "$test")
    printf '%-24s %16d %16d %10d\n' "$test" "$first" "$second" $((second - first))
  done
  exit
fi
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

if [[ $what == blocks || $what == all ]]; then
  blocks=$build/bench/ulvane-yelb-block-bench
  printf '%-24s %12s %16s %16s %14s\n' "block" iterations "block (Ir)" "plain (Ir)" "added/iter"
  for test in stream_files descriptor_files named_descriptor_files byte_write byte_read bulk_read \
    bulk_write; do
    case $test in byte_*) iterations=1000000 ;; bulk_*) iterations=1 ;; *) iterations=20000 ;; esac
    program=$(count "$blocks" "${test}_program")
    plain=$(count "$blocks" "${test}_plain")
    printf '%-24s %12d %16d %16d %14.4f\n' "$test" "$iterations" "$program" "$plain" \
      "$(awk -v a="$program" -v b="$plain" -v n="$iterations" 'BEGIN {print (a - b) / n}')"
  done
fi

if [[ $what == latency || $what == all ]]; then
  latency=$build/bench/ulvane-yelb-latency-bench
  base=$(count "$latency" latency_baseline)
  printf '%-24s %16s %14s\n' "latency case" "total (Ir)" "added/iter"
  for case in clock_reading array_fill boost_fill; do
    total=$(count "$latency" "latency_$case")
    printf '%-24s %16d %14.2f\n' "$case" "$total" \
      "$(awk -v a="$total" -v b="$base" 'BEGIN {print (a - b) / 1000000}')"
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
