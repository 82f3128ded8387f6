#!/bin/sh
# Stand-in for ulvane-yelb in the comparison's tests: instead of measuring,
# it writes a results file made from a real run's report (STAND_IN_REPORT)
# whose rates are multiplied, and times divided, by STAND_IN_GROWTH to the
# power of the run's number k (0, 1, ...): a set-up that drifts steadily.
# It counts its runs in STAND_IN_STATE/count and logs each one's directory
# and OMP_NUM_THREADS in STAND_IN_STATE/runs. STAND_IN_FAIL_AT=k fails run
# k with a message on standard error; STAND_IN_SLEEP=s makes runs from
# STAND_IN_SLEEP_FROM (default 0) on sleep first, leaving their process id
# in STAND_IN_STATE/sleeping, up to run STAND_IN_SLEEP_TO if given.
# STAND_IN_NOISE_MIB=n writes n MiB of lines to standard error in the run
# that fails. STAND_IN_DEEP=1 leaves a tree 2000 levels deep, too deep for
# a path to name its bottom.
set -eu
state=${STAND_IN_STATE:?}
# Under a lock: two comparisons started together share the count, and one
# must never read it while the other rewrites it.
exec 9>>"$state/lock"
flock 9
k=$(cat "$state/count" 2>/dev/null || echo 0)
echo $((k + 1)) > "$state/count"
echo "$k $(pwd) ${OMP_NUM_THREADS-unset}" >> "$state/runs"
flock -u 9
exec 9>&-
# Scratch files, as the benchmark leaves them.
echo scratch > data-x86-64-Linux.tmp
echo scratch > data-x86-64-Linux
if [ "${STAND_IN_NOISE_MIB-}" ] && [ "${STAND_IN_FAIL_AT-}" = "$k" ]; then
  yes 'noise noise noise noise noise noise noise noise noise noise noise' |
    head -c $((STAND_IN_NOISE_MIB * 1048576)) >&2
fi
if [ "${STAND_IN_DEEP-}" ]; then
  (
    chunk=$(printf 'deep-level-of-forty-bytes-in-its-name-xx/%.0s' $(seq 50))
    for i in $(seq 40); do
      mkdir -p "$chunk" && cd "$chunk"
    done
  )
fi
if [ "${STAND_IN_SLEEP-}" ] && [ "$k" -ge "${STAND_IN_SLEEP_FROM:-0}" ] &&
  [ "$k" -le "${STAND_IN_SLEEP_TO:-$k}" ]; then
  # Ended like the benchmark, whole: the sleep goes with the shell.
  trap 'kill "$sleeper" 2>/dev/null; exit 143' TERM INT
  sleep "$STAND_IN_SLEEP" &
  sleeper=$!
  echo "$$" > "$state/sleeping"
  wait "$sleeper"
fi
if [ "${STAND_IN_FAIL_AT-}" = "$k" ]; then
  echo "stand-in: writing failed on run $k" >&2
  exit 3
fi
minute=$(printf '%02d' $((k / 60)))
second=$(printf '%02d' $((k % 60)))
name="results_ulvane_yelb_mac @ UTC time Mon Dec 14 05:$minute:$second 2026
.txt"
awk -v growth="${STAND_IN_GROWTH:-1}" -v k="$k" '
  BEGIN { factor = growth ^ k }
  /Thread\(s\)|Improvements/ { print; next }
  {
    for (i = 1; i <= NF; i++) {
      if ($i ~ /^[0-9]+(\.[0-9]+)?(e[-+][0-9]+)?$/) {
        $i = sprintf("%g", /spent/ ? $i / factor : $i * factor)
      }
    }
    print
  }' "${STAND_IN_REPORT:?}" > "$name"
