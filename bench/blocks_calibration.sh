#!/usr/bin/env bash
# The blocks method against itself: COUNT comparisons of two empty
# directories on one file system (so every ratio's true value is 1) under
# one CONDITION, each
#   ulvane-yelb-compare --alpha 0.5 --time 1m [extra options] --out OUT DIR_A DIR_B
# with the default team (--time raised to the shortest budget the
# comparison takes, when that is longer: 65 s with a team of 15). Each
# comparison's stdout, stderr, exit status, wall time and
# ulvane-yelb-results --json export go into a results folder,
# and bench/blocks_calibration.py reports on it at the end: whether the
# intervals exclude no change as often as alpha / family says (4.2 % at
# 0.5 / 12) and whether each figure's log ratio, in standard errors, is
# spread as a Student t should be.
#
# Usage: bench/blocks_calibration.sh CONDITION COUNT [BUILD_DIR (build/release)] [-- extra compare options]
#   CONDITION is one of
#     tmpfs-idle    both directories under a fresh folder in /dev/shm;
#     disk-idle     both under a fresh folder in /var/tmp (a disk file
#                   system; its type is printed);
#     loaded        as tmpfs-idle, with bench/neighbour_load.sh keeping
#                   every processor busy and writing to /var/tmp with
#                   fsync beside each comparison;
#     stalled       as tmpfs-idle, the comparison stopped (SIGSTOP) for
#                   2 s three times at moments drawn uniformly within 5 %
#                   to 95 % of its --time;
#     stalled-long  as stalled, with --precision 1 --time 4m (run it with
#                   COUNT 6), the stalls drawn within its first 60 s, the
#                   time it runs when its precision comes early
#                   (STALL_WINDOW=SECONDS sets that window for either).
#     gluster-idle  ulvane-yelb-mpi --compare over the project's GlusterFS
#                   hosts (scripts/gluster-hosts, brought up for the run
#                   and taken down after; as root), GLUSTER_PROCESSES
#                   processes (default 8: 4 hosts x 2), both directories
#                   on the distributed volume vol-a;
#     gluster-delayed  as gluster-idle, gnode2's link delayed by
#                   GLUSTER_DELAY_MS milliseconds each way (default 2).
#   Extra options after -- go to every comparison and take the place of
#   this script's own --alpha, --time and --precision (ulvane-yelb-compare
#   takes each only once), e.g. -- --precision 1 --time 4m. --out is this
#   script's.
#   CALIBRATION_OUT=DIR puts the results there (new or empty); by default
#   they go to a new mktemp -d folder, whose path is printed first.
#   With --latency among the extra options, the latency ratios (p50 and p99
#   of every call) are scored too, into report-latency.txt.
#   bench/blocks_calibration.py FOLDER [FOLDER ...] reports on one or more
#   results folders afterwards, e.g. all the conditions together.
#
# How long: about 65 s per comparison at --time 1m (20 comparisons take
# some 22 minutes), stalled-long about 4.5 min each (6 take 27 minutes).
# tmpfs-idle and disk-idle need the machine to themselves: other work
# beside them is a difference the intervals are not meant to absorb, and
# the script prints the load average at the start to show it. loaded,
# stalled and stalled-long disturb the comparison on purpose and may run
# while the machine does other light work.
#
# Results folder: condition.txt (the condition's name), settings.txt,
# report.txt (the report printed at the end), and
# per comparison comparison-NNN/ with command.txt, stdout.txt, stderr.txt,
# status.txt (exit status), wall.txt (seconds), out/ (the comparison's
# own folder), export.json (or export.err when the export failed), and
# stalls.txt (stalled: the planned moments, then "planned stopped
# continued" per stall made, in seconds from the comparison's start) or
# neighbour.txt (loaded: whether the neighbour ran
# to the comparison's end). A non-zero exit status is recorded and
# reported, not fatal.
set -euo pipefail
usage() {
  echo "usage: $0 tmpfs-idle|disk-idle|loaded|stalled|stalled-long|gluster-idle|gluster-delayed COUNT [BUILD_DIR] [-- extra compare options]" >&2
  exit 2
}
die() { echo "$0: $*" >&2; exit 2; }
(($# >= 2)) || usage
condition=$1
count=$2
shift 2
case $condition in
  tmpfs-idle | disk-idle | loaded | stalled | stalled-long | gluster-idle | gluster-delayed) ;;
  *) echo "$0: unknown condition $condition" >&2; usage ;;
esac
[[ $count =~ ^[1-9][0-9]*$ ]] || die "COUNT must be a positive integer, not $count"
build=build/release
if (($#)) && [[ $1 != -- ]]; then
  build=$1
  shift
fi
if (($#)); then
  [[ $1 == -- ]] || usage
  shift
fi

# The comparison's options: this script's defaults, the condition's, then
# the extra ones, each of --alpha, --time and --precision passed once.
alpha=0.5
time=1m
time_given=0
precision=
if [[ $condition == stalled-long ]]; then
  precision=1
  time=4m
fi
passed=()
while (($#)); do
  case $1 in
    --alpha | --time | --precision)
      (($# >= 2)) || die "$1 needs a value"
      case $1 in
        --alpha) alpha=$2 ;;
        --time) time=$2; time_given=1 ;;
        --precision) precision=$2 ;;
      esac
      shift 2
      ;;
    --alpha=*) alpha=${1#*=}; shift ;;
    --time=*) time=${1#*=}; time_given=1; shift ;;
    --precision=*) precision=${1#*=}; shift ;;
    --out | --out=*) die "--out is set by this script, one folder per comparison" ;;
    *) passed+=("$1"); shift ;;
  esac
done
options=(--alpha "$alpha" --time "$time")
[[ -n $precision ]] && options+=(--precision "$precision")
options+=("${passed[@]}")

# The budget in seconds, as ulvane-yelb-compare reads --time: an integer
# followed by s, m or h.
[[ $time =~ ^([0-9]+)([smh])$ ]] || die "--time $time: expected an integer followed by s, m or h"
case ${BASH_REMATCH[2]} in
  s) budget=$((10#${BASH_REMATCH[1]})) ;;
  m) budget=$((10#${BASH_REMATCH[1]} * 60)) ;;
  h) budget=$((10#${BASH_REMATCH[1]} * 3600)) ;;
esac
((budget > 0)) || die "--time $time: the budget must be positive"
# The stalls fall within the time a comparison runs: its budget, or
# STALL_WINDOW seconds when it is shorter (a comparison that reaches its
# precision ends before its budget: on an idle tmpfs one at --precision 1
# --time 4m takes about 65 s, so stalled-long draws within 60 s).
stall_window=$budget
[[ $condition == stalled-long ]] && stall_window=${STALL_WINDOW:-60}
[[ -n ${STALL_WINDOW:-} ]] && stall_window=$STALL_WINDOW
[[ $stall_window =~ ^[1-9][0-9]*$ ]] || die "STALL_WINDOW must be a positive count of seconds"
((stall_window <= budget)) || stall_window=$budget

[[ -d $build ]] || die "no build directory $build"
build=$(realpath -- "$build")
compare=$build/ulvane-yelb-compare

# The default 1m is raised to the shortest budget the comparison takes
# with this team and these options (it grows with the team: 65 s at 15
# threads), as the program's own refusal names it; a --time given is kept.
# A job's comparison plans as one client with one thread does.
team=()
[[ $condition == gluster-* ]] && team=(--threads 1)
if ((!time_given)); then
  shortest=$("$compare" "${team[@]}" --alpha "$alpha" --time 1s "${passed[@]}" /nonexistent-a /nonexistent-b 2>&1 |
    sed -n 's/.*the shortest budget that works here, \([0-9][0-9]*\)s.*/\1/p' | head -n 1 || true)
  if [[ $shortest =~ ^[0-9]+$ ]] && ((shortest > budget)); then
    echo "--time $time is shorter than the shortest budget here, ${shortest}s: using --time ${shortest}s"
    time=${shortest}s
    budget=$shortest
    options=(--alpha "$alpha" --time "$time")
    [[ -n $precision ]] && options+=(--precision "$precision")
    options+=("${passed[@]}")
    [[ $condition == stalled-long ]] || stall_window=$budget
    [[ -n ${STALL_WINDOW:-} ]] && stall_window=$STALL_WINDOW
    ((stall_window <= budget)) || stall_window=$budget
  fi
fi
results_tool=$build/ulvane-yelb-results
[[ -x $compare ]] || die "no $compare: build it first"
[[ -x $results_tool ]] || die "no $results_tool: build it first"
here=$(dirname -- "$(realpath -- "${BASH_SOURCE[0]}")")
report=$here/blocks_calibration.py
neighbour=$here/neighbour_load.sh
gluster=$here/../scripts/gluster-hosts
gluster_up=
processes=${GLUSTER_PROCESSES:-8}
[[ -f $report ]] || die "no $report"
[[ $condition != loaded || -x $neighbour ]] || die "no executable $neighbour"

if [[ -n ${CALIBRATION_OUT:-} ]]; then
  results=$CALIBRATION_OUT
  mkdir -p -- "$results"
  [[ -z $(ls -A -- "$results") ]] || die "CALIBRATION_OUT $results is not empty"
else
  results=$(mktemp -d "${TMPDIR:-/tmp}/ulvane-yelb-calibration-$condition-XXXXXX")
fi
results=$(realpath -- "$results")
echo "results: $results"

# State the traps clean up; set as each piece starts.
work=
neighbour_dir=
compare_pid=
timer_pid=
neighbour_pid=
finished=
cleanup() {
  trap - EXIT INT TERM HUP
  if [[ -n $timer_pid ]]; then
    kill -TERM "$timer_pid" 2>/dev/null || true
    wait "$timer_pid" 2>/dev/null || true
  fi
  if [[ -n $compare_pid ]]; then
    # It may be stopped by a stall: continue it so it can take the SIGTERM,
    # and give it 10 s to end before SIGKILL.
    kill -CONT "$compare_pid" 2>/dev/null || true
    kill -TERM "$compare_pid" 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
      kill -0 "$compare_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$compare_pid" 2>/dev/null || true
    wait "$compare_pid" 2>/dev/null || true
  fi
  if [[ -n $neighbour_pid ]]; then
    kill -TERM "$neighbour_pid" 2>/dev/null || true
    wait "$neighbour_pid" 2>/dev/null || true
  fi
  if [[ $condition == gluster-* ]]; then
    [[ -n $work ]] && "$gluster" exec gnode1 rm -rf -- "$work" 2>/dev/null
    [[ -n $gluster_up ]] && "$gluster" down >/dev/null 2>&1
  else
    [[ -n $work ]] && rm -rf -- "$work"
  fi
  [[ -n $neighbour_dir ]] && rm -rf -- "$neighbour_dir"
  if [[ -z $finished ]]; then
    echo "stopped early; what was done is in $results (bench/blocks_calibration.py $results reports on it)" >&2
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

case $condition in
  gluster-*)
    [[ $processes =~ ^[1-9][0-9]*$ ]] || die "GLUSTER_PROCESSES must be a positive count"
    [[ -x $build/ulvane-yelb-mpi ]] || die "no $build/ulvane-yelb-mpi: build it first"
    "$gluster" check >/dev/null || die "this machine cannot make the GlusterFS hosts ($gluster check tells why)"
    ! "$gluster" status >/dev/null 2>&1 || die "a GlusterFS cluster is up already: take it down first ($gluster down)"
    up=(up)
    [[ $condition == gluster-delayed ]] && up+=(--delay "gnode2:${GLUSTER_DELAY_MS:-2}")
    gluster_up=1
    "$gluster" "${up[@]}" >"$results/gluster-up.log" 2>&1 || die "$gluster ${up[*]} failed (see $results/gluster-up.log)"
    gluster_state=${ULVANE_GLUSTER_STATE:-/var/tmp/ulvane-gluster}
    gluster_mount=${ULVANE_GLUSTER_MOUNT:-/mnt/ulvane-gluster}
    work=$("$gluster" exec gnode1 mktemp -d "$gluster_mount/vol-a/ulvane-yelb-calibration-XXXXXX")
    ;;
  disk-idle) work=$(mktemp -d /var/tmp/ulvane-yelb-calibration-XXXXXX) ;;
  *)
    [[ -d /dev/shm && -w /dev/shm ]] || die "/dev/shm is not writable here"
    work=$(mktemp -d /dev/shm/ulvane-yelb-calibration-XXXXXX)
    ;;
esac
if [[ $condition == gluster-* ]]; then
  fs_type=$("$gluster" exec gnode1 stat -f -c %T -- "$work")
else
  fs_type=$(stat -f -c %T -- "$work")
fi
echo "directories under $work ($fs_type)"
if [[ $condition == disk-idle && $fs_type == tmpfs ]]; then
  echo "warning: /var/tmp is tmpfs here, so disk-idle measures memory, not a disk" >&2
fi
if [[ $condition == loaded ]]; then
  neighbour_dir=$(mktemp -d /var/tmp/ulvane-yelb-neighbour-XXXXXX)
  echo "neighbour writes under $neighbour_dir ($(stat -f -c %T -- "$neighbour_dir"))"
fi
# Long enough to cover a comparison that overruns its budget; the script
# stops the neighbour after each comparison, this bound is only for when
# the script itself is killed outright.
neighbour_seconds=$((2 * budget + 60))
read -r load1 _ </proc/loadavg
echo "load average $load1 at the start"
if [[ $condition == *-idle ]] && awk -v l="$load1" 'BEGIN {exit !(l >= 1)}'; then
  echo "warning: the machine is not idle (load $load1); $condition wants it to itself" >&2
fi

echo "$condition" >"$results/condition.txt"
{
  echo "condition $condition"
  echo "count $count"
  echo "build $build"
  printf 'options'
  printf ' %q' "${options[@]}"
  echo
  echo "budget_seconds $budget"
  echo "directories $work $fs_type"
  [[ -n $neighbour_dir ]] && echo "neighbour $neighbour_dir $neighbour_seconds s"
  [[ $condition == gluster-* ]] && echo "processes $processes over the GlusterFS hosts (${up[*]})"
  echo "started $(date -Iseconds)"
  echo "host $(uname -n) $(uname -r)"
  echo "processors $(getconf _NPROCESSORS_ONLN)"
  echo "load_average $load1"
} >"$results/settings.txt"

# Seconds since START (a date +%s.%N reading), to the millisecond.
elapsed() { awk -v s="$1" -v e="$(date +%s.%N)" 'BEGIN {printf "%.3f", e - s}'; }

# Three stall moments, uniform within 5 % to 95 % of the stall window, sorted,
# and at least 3 s apart (a 2 s stop and a second of running) so the
# comparison sees three separate stalls; a budget too short for that
# after many draws keeps the last draw as it is. Seeded from /dev/urandom,
# below 2^31: mawk takes every larger seed as one and the same, so the
# former seed, $RANDOM$RANDOM (up to 3276732767), gave many comparisons the
# same moments.
stall_moments() {
  local seed
  seed=$(($(od -An -N4 -tu4 /dev/urandom) % 2147483647))
  awk -v b="$stall_window" -v seed="$seed" 'BEGIN {
    srand(seed)
    for (try = 0; try < 1000; try++) {
      for (i = 1; i <= 3; i++) m[i] = b * (0.05 + 0.9 * rand())
      for (i = 1; i <= 3; i++) for (j = i + 1; j <= 3; j++) if (m[j] < m[i]) { t = m[i]; m[i] = m[j]; m[j] = t }
      if (m[2] - m[1] >= 3 && m[3] - m[2] >= 3) break
    }
    printf "%.3f %.3f %.3f\n", m[1], m[2], m[3]
  }'
}

# Runs in the background beside a comparison: at each moment (seconds from
# START) stops PID for 2 s, and writes "planned stopped continued" per
# stall to RECORD ("-" when the comparison had already ended). The blocks
# method measures in the comparison's own process, so stopping that one
# process stops all its measuring threads. On SIGTERM it continues PID
# before it goes, so a comparison is never left stopped.
stall_timer() {
  local pid=$1 start=$2 record=$3
  shift 3
  local sleeper='' moment pause stopped continued
  trap '[[ -n $sleeper ]] && kill "$sleeper" 2>/dev/null; kill -CONT "$pid" 2>/dev/null; exit 0' TERM
  {
    echo "# planned $*"
    echo "# planned stopped continued: seconds from the comparison's start"
  } >"$record"
  for moment in "$@"; do
    pause=$(awk -v m="$moment" -v n="$(elapsed "$start")" 'BEGIN {d = m - n; printf "%.3f", (d > 0 ? d : 0)}')
    # sleep in the background so that SIGTERM is taken at once.
    sleep "$pause" &
    sleeper=$!
    wait "$sleeper" || true
    sleeper=
    if kill -STOP "$pid" 2>/dev/null; then
      stopped=$(elapsed "$start")
      sleep 2 &
      sleeper=$!
      wait "$sleeper" || true
      sleeper=
      kill -CONT "$pid" 2>/dev/null || true
      continued=$(elapsed "$start")
      echo "$moment $stopped $continued" >>"$record"
    else
      echo "$moment - -" >>"$record"
    fi
  done
}

# "FIGURES EXCLUDING" of an export, for the progress line.
export_counts() {
  python3 - "$1" <<'EOF' 2>/dev/null || echo "- -"
import json, sys
figures = json.load(open(sys.argv[1]))["figures"]
print(len(figures), sum(f.get("verdict") in ("higher", "lower") for f in figures))
EOF
}

nonzero=0
for ((k = 1; k <= count; k++)); do
  dir=$results/comparison-$(printf %03d "$k")
  mkdir -- "$dir"
  if [[ $condition == gluster-* ]]; then
    "$gluster" exec gnode1 sh -c 'rm -rf -- "$1/a" "$1/b" && mkdir -- "$1/a" "$1/b"' sh "$work"
    cmdline=("$gluster_state/mpirun" -np "$processes" --wdir "$work" "$build/ulvane-yelb-mpi"
      --compare "${options[@]}" --out "$dir/out" "$work/a" "$work/b")
  else
    rm -rf -- "$work/a" "$work/b"
    mkdir -- "$work/a" "$work/b"
    cmdline=("$compare" "${options[@]}" --out "$dir/out" "$work/a" "$work/b")
  fi
  printf '%q ' "${cmdline[@]}" >"$dir/command.txt"
  echo >>"$dir/command.txt"
  if [[ $condition == loaded ]]; then
    "$neighbour" "$neighbour_seconds" "$neighbour_dir" >"$dir/neighbour.log" 2>&1 &
    neighbour_pid=$!
    # Let the load get going before the comparison starts.
    sleep 1
  fi
  moments=()
  if [[ $condition == stalled* ]]; then
    read -r -a moments < <(stall_moments)
  fi
  start=$(date +%s.%N)
  "${cmdline[@]}" >"$dir/stdout.txt" 2>"$dir/stderr.txt" &
  compare_pid=$!
  if ((${#moments[@]})); then
    stall_timer "$compare_pid" "$start" "$dir/stalls.txt" "${moments[@]}" &
    timer_pid=$!
  fi
  status=0
  wait "$compare_pid" || status=$?
  wall=$(elapsed "$start")
  compare_pid=
  if [[ -n $timer_pid ]]; then
    kill -TERM "$timer_pid" 2>/dev/null || true
    wait "$timer_pid" 2>/dev/null || true
    timer_pid=
  fi
  if [[ -n $neighbour_pid ]]; then
    if kill -0 "$neighbour_pid" 2>/dev/null; then
      echo "ran through" >"$dir/neighbour.txt"
      kill -TERM "$neighbour_pid" 2>/dev/null || true
    else
      echo "ended early, before the comparison ended" >"$dir/neighbour.txt"
    fi
    wait "$neighbour_pid" 2>/dev/null || true
    neighbour_pid=
  fi
  echo "$status" >"$dir/status.txt"
  echo "$wall" >"$dir/wall.txt"
  ((status == 0)) || nonzero=$((nonzero + 1))

  export_status=0
  if [[ -d $dir/out ]]; then
    "$results_tool" --json "$dir/out/" >"$dir/export.json" 2>"$dir/export.err" || export_status=$?
  else
    echo "no $dir/out: the comparison wrote no results" >"$dir/export.err"
    export_status=-1
  fi
  if ((export_status != 0)); then
    rm -f -- "$dir/export.json"
    summary="no export ($(head -n 1 -- "$dir/export.err"))"
  else
    [[ -s $dir/export.err ]] || rm -f -- "$dir/export.err"
    read -r figures excluding < <(export_counts "$dir/export.json")
    summary="$figures figures, $excluding excluding no change"
  fi
  stalls=
  if [[ -f $dir/stalls.txt ]]; then
    stalls=$(awk '!/^#/ && $2 != "-" {printf "%s%s", n++ ? " " : "", $2}' "$dir/stalls.txt")
    if [[ -n $stalls ]]; then stalls=", stalls at $stalls s"; else stalls=", no stalls"; fi
  fi
  echo "comparison $k of $count: exit $status, $wall s, $summary$stalls"
done
echo "finished $(date -Iseconds)" >>"$results/settings.txt"
((nonzero == 0)) || echo "$nonzero of $count comparisons exited non-zero (see comparison-*/stderr.txt)"
finished=1
echo
python3 "$report" "$results" | tee "$results/report.txt"
# With --latency, the latency ratios scored the same way.
if [[ " ${passed[*]:-} " == *" --latency "* ]]; then
  echo
  python3 "$report" --latency "$results" | tee "$results/report-latency.txt"
fi
