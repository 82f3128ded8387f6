#!/usr/bin/env bash
# Start-up cost of the benchmark: time from exec to the "Thread(s): " line
# and resident memory at that moment, over several runs in a scratch
# directory. The run is stopped once the line has been read. The clock is
# bash's own (no process is started to read it); the figure still includes
# the fork of the shell, so compare it with a trivial program's.
# Usage: bench/startup.sh [path/to/ulvane-yelb] [runs]
# The floors build/release/bench/startup-floor-bare (prints the line at
# once) and startup-floor-streams (first builds the same 20480 stream
# objects) take the same measurement.
set -euo pipefail
binary=$(realpath "${1:-build/release/ulvane-yelb}")
runs=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

times=() rss=()
for ((i = 0; i < runs; i++)); do
  mkfifo out
  start=${EPOCHREALTIME/./}
  "$binary" < /dev/null > out &
  pid=$!
  while IFS= read -r line; do
    if [[ $line == "Thread(s): "* ]]; then
      now=${EPOCHREALTIME/./}
      kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
      break
    fi
  done < out
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -f out ./data-x86-64-Linux* ./results_ulvane_yelb_mac*
  times+=($((now - start)))
  rss+=("$kb")
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
echo "runs: $runs"
echo "exec to \"Thread(s): \" line: median $(median "${times[@]}") us (min $(printf '%s\n' "${times[@]}" | sort -n | head -1), max $(printf '%s\n' "${times[@]}" | sort -n | tail -1))"
echo "resident memory then: median $(median "${rss[@]}") KiB"
