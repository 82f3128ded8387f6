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
# The MPI program: bench/startup.sh --mpi N [path/to/ulvane-yelb-mpi] [runs]
# times mpirun with N processes to the "Process(es): " line, and gives the
# resident memory of the processes mpirun started, added up.
set -euo pipefail
launcher=() line_start="Thread(s): " default=build/release/ulvane-yelb
if [[ ${1:-} == --mpi ]]; then
  launcher=(mpirun --allow-run-as-root --oversubscribe -np "$2")
  line_start="Process(es): " default=build/release/ulvane-yelb-mpi
  shift 2
fi
binary=$(realpath "${1:-$default}")
runs=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Resident memory of pid and of the processes it started, in KiB.
resident() {
  local total=0 kb child
  kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0)
  total=$((total + ${kb:-0}))
  if ((${#launcher[@]})); then
    total=0
    for child in $(cat "/proc/$1/task/"*/children 2>/dev/null); do
      kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$child/status" 2>/dev/null || echo 0)
      total=$((total + ${kb:-0}))
    done
  fi
  echo "$total"
}

times=() rss=()
for ((i = 0; i < runs; i++)); do
  mkfifo out
  start=${EPOCHREALTIME/./}
  "${launcher[@]}" "$binary" < /dev/null > out &
  pid=$!
  while IFS= read -r line; do
    if [[ $line == "$line_start"* ]]; then
      now=${EPOCHREALTIME/./}
      kb=$(resident "$pid")
      break
    fi
  done < out
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -f out ./data-x86-64-Linux* ./results_ulvane_yelb_*
  times+=($((now - start)))
  rss+=("$kb")
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
echo "runs: $runs"
echo "exec to \"$line_start\" line: median $(median "${times[@]}") us (min $(printf '%s\n' "${times[@]}" | sort -n | head -1), max $(printf '%s\n' "${times[@]}" | sort -n | tail -1))"
echo "resident memory then: median $(median "${rss[@]}") KiB"
