#!/usr/bin/env bash
# Whether the live status line changes any figure: whole runs at the
# default thread count, both output streams on a pseudo-terminal
# (script -qc), alternately with the line on and off, so that slow drifts
# of the machine fall on both alike. The results files of each kind go to
# one folder, and the results tool compares the two groups (medians, their
# change, Mann-Whitney p). A typescript of every run is kept, so that the
# "on" runs can be seen to have drawn the line.
# Usage: bench/status_line.sh [runs of each kind] [directory to measure] [build dir]
set -euo pipefail
runs=${1:-6}
measured=$(realpath "${2:-.}")
build=$(realpath "${3:-build/release}")
binary=$build/ulvane-yelb
results_tool=$build/ulvane-yelb-results
out=$(mktemp -d)
echo "results and typescripts in $out" >&2
mkdir -p "$out/on" "$out/off"

one_run() {  # kind (on|off), index
  local kind=$1 setting work
  [[ $kind == on ]] && setting=1 || setting=0
  work=$(mktemp -d "$measured/status-line-bench.XXXXXX")
  (cd "$work" && ULVANE_YELB_STATUS=$setting TERM=xterm \
    script -qec "'$binary' < /dev/null" "$out/$kind/typescript-$2" > /dev/null)
  mv "$work"/results_ulvane_yelb_mac* "$out/$kind/"
  rm -rf "$work"
  echo "$kind $2: $(grep -c $'\e\\[K' "$out/$kind/typescript-$2" || true) lines with erase-line" >&2
}

for ((i = 0; i < runs; i++)); do
  if ((i % 2 == 0)); then
    one_run on "$i"
    one_run off "$i"
  else
    one_run off "$i"
    one_run on "$i"
  fi
done
"$results_tool" --stats "$out/off" "$out/on"
