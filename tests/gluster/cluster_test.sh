#!/usr/bin/env bash
# The GlusterFS hosts of scripts/gluster-hosts, made for real.
#
#   cluster_test.sh cluster|failed-up GLUSTER_HOSTS VOLUME_PROBE MPI_PROGRAM CALL_SHIM [RESULTS_TOOL]
#
# cluster: up with 4 hosts and a delayed link; a second up refused while
# it runs; each host's own name; 8 processes under mpirun over the 4
# hosts, each seeing the others' files on both volumes; the volumes
# differing in their layout, in gluster's words and in their bricks; the
# delay measured; ulvane-yelb-mpi run by 8 processes in a directory of a
# volume; ulvane-yelb-mpi --compare --latency of the two volumes by the 8
# processes (when RESULTS_TOOL is given: --compare is built with it),
# its files read back the same and the delayed host named as the one that
# ended last; a stream file cycle timed on each volume; down, after which
# nothing is left, and down again.
# failed-up: up failing after each of its steps, up killed midway and then
# down, and up refusing a namespace in its way; nothing left after each.
#
# Exits 77 (skipped) with the reason when the machine cannot make the
# cluster: not root, a package or /dev/fuse missing, no namespaces.
set -euo pipefail

export LC_ALL=C
mode=$1 hosts_script=$2 probe=$3 mpi_program=$4 shim=$5 results_tool=${6:-}

# Names of the test's own, apart from a cluster a developer may have up.
export ULVANE_GLUSTER_STATE=/var/tmp/ulvane-gluster-test
export ULVANE_GLUSTER_PREFIX=ulgt
export ULVANE_GLUSTER_NET=10.231.68
export ULVANE_GLUSTER_MOUNT=/mnt/ulvane-gluster-test
state=$ULVANE_GLUSTER_STATE
mount_base=$ULVANE_GLUSTER_MOUNT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
ok() { echo "ok: $*"; }
# Runs the script, keeping its status in $status and its output in $out.
run() {
  status=0
  out=$("$hosts_script" "$@" 2>&1) || status=$?
}
seconds_since() { echo "$1 $EPOCHREALTIME" | awk '{printf "%.1f", $2 - $1}'; }

run check
if ((status == 3)); then
  echo "SKIP: $out"
  exit 77
fi
((status == 0)) || fail "check: status $status: $out"
command -v mpirun >/dev/null || {
  echo "SKIP: no mpirun (install openmpi-bin)"
  exit 77
}

# What a run of this test killed midway may have left.
run down
((status == 0)) || fail "down before the test: $out"

# A process's state letter and start time ("S 12345"), or nothing when it
# is gone. Its name, in brackets, may hold spaces.
state_and_start() { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{print $1, $20}'; }

# Every process that ran in the cluster's namespaces or for its delay,
# as "pid start-time", so that a pid used again later is not taken for it.
recorded_processes=()
record_processes() {
  local ns pid
  for ns in $(ip netns list | awk '{print $1}' | grep -E '^ulgt-' || true); do
    for pid in $(ip netns pids "$ns"); do
      recorded_processes+=("$pid $(state_and_start "$pid" | awk '{print $2}')")
    done
  done
  local file
  for file in "$state"/vde/*.pid; do
    [[ -f $file ]] || continue
    pid=$(<"$file")
    recorded_processes+=("$pid $(state_and_start "$pid" | awk '{print $2}')")
  done
}

# Fails when anything of the cluster is left: a namespace or link of its
# names, a mount under its path seen by any process, one of its processes
# (recorded, or any process naming its state directory or mount path), a
# mount directory or the state directory.
nothing_left() {
  local when=$1 left="" entry pid started
  left+=$(ip netns list | awk '{print $1}' | grep -E '^ulgt-' | sed 's/^/namespace /')$'\n' || true
  left+=$(ip -o link show | awk -F': ' '{print $2}' | grep -E '^ulgt-' | sed 's/^/link /')$'\n' || true
  left+=$(grep -lF -e " $mount_base/" -e " $mount_base " /proc/[0-9]*/mountinfo 2>/dev/null |
    sed 's/^/mount seen in /')$'\n' || true
  # One that has ended but waits for the machine's init to reap it (state
  # Z) is gone.
  for entry in "${recorded_processes[@]}"; do
    read -r pid started <<<"$entry"
    if [[ -n $started && $(state_and_start "$pid") == [!Z]*" $started" ]]; then
      left+="process $pid: $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"$'\n'
    fi
  done
  local dir
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [[ $pid != "$$" && $pid != "$BASHPID" ]] || continue
    if tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -qF -e "$state" -e "$mount_base"; then
      left+="process $pid: $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"$'\n'
    fi
  done
  [[ ! -e $state ]] || left+="state directory $state"$'\n'
  [[ ! -e $mount_base ]] || left+="mount directory $mount_base"$'\n'
  left=$(echo "$left" | sed '/^$/d')
  [[ -z $left ]] || fail "$when: left behind: $left"
  ok "$when: nothing left (no namespace, link, mount, process or directory)"
}

# The median of the numbers on standard input.
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# The microseconds a TCP connection from HOST to gserver's glusterd takes
# to open (one round trip), seven times.
connect_times() {
  # shellcheck disable=SC2016 # the host's bash expands them
  "$hosts_script" exec "$1" bash -c 'for i in 1 2 3 4 5 6 7; do
    t0=${EPOCHREALTIME/./}; exec 3<>/dev/tcp/gserver/24007; t1=${EPOCHREALTIME/./}
    exec 3>&-; echo $((t1 - t0)); done'
}

# ulvane-yelb-mpi --compare of a directory on each volume by 8 processes
# on 4 hosts, gnode4's link delayed: twelve figures, eight processes on
# four hosts, the latency merged, the summary read back byte for byte from
# its files, gnode4 named as the host that ended last, and nothing left in
# the measured directories.
compare_volumes() {
  local a=$1 b=$2
  # --compare is built exactly when the results tool is.
  if [[ -z $results_tool ]]; then
    echo "skipped: the comparison across the hosts (no results tool, so no --compare)"
    return
  fi
  run exec gnode1 mkdir "$a/cmp" "$b/cmp"
  ((status == 0)) || fail "mkdir: $out"
  local folder summary errors t0
  folder=$(mktemp -d)
  summary=$folder/summary.txt
  errors=$folder/errors.txt
  t0=$EPOCHREALTIME
  status=0
  (cd / && timeout 400 "$ULVANE_GLUSTER_MPIRUN" -np 8 --wdir "$a/cmp" "$mpi_program" --compare \
    --latency --time 100s --out "$folder/out" "$a/cmp" "$b/cmp" </dev/null >"$summary" \
    2>"$errors") || status=$?
  # 3: the time left a figure short on these slow mounts, told as such.
  ((status == 0 || status == 3)) || fail "--compare: status $status: $(cat "$summary" "$errors")"
  grep -q '8 processes on 4 hosts at once in' "$summary" || fail "no 8 processes on 4 hosts: $(cat "$summary")"
  local rows
  rows=$(grep -cE '^(files-streams|files-descriptors|bytewise-write|bytewise-read|bulk-write|bulk-read) +(one-client|all-clients) +(files|MB)/sec +\[1\] vs \[2\]' "$summary" || true)
  ((rows == 12)) || fail "$rows of the 12 rate figures in: $(cat "$summary")"
  grep -qE '^files-streams +all-clients +open-output +\[1\] +[0-9]' "$summary" ||
    fail "no all-clients latency of the stream cycles' open: $(cat "$summary")"
  # The slowest host's calls stand beside all clients': fewer of them, as
  # one host's two processes made a quarter of the calls.
  grep -qE '^files-streams +open-output +\[1\] +gnode[1-4] +[0-9]+ ' "$summary" ||
    fail "no slowest host's line for the stream cycles' open: $(cat "$summary")"
  grep -q '^Mostly last: gnode4 ended last in ' "$summary" ||
    fail "the delayed gnode4 is not named as the host that ended last: $(cat "$summary")"
  "$results_tool" "$folder/out/" | cmp -s - "$summary" || fail "the results tool reads the files back otherwise"
  for volume_dir in "$a/cmp" "$b/cmp"; do
    run exec gnode3 sh -c "ls -A '$volume_dir'"
    [[ -z $out ]] || fail "left in $volume_dir: $out"
  done
  ok "--compare of vol-a and vol-b by 8 processes on 4 hosts in $(seconds_since "$t0") s (status $status), gnode4 mostly last"
  rm -rf -- "$folder"
}

cluster() {
  trap '"$hosts_script" down >/dev/null 2>&1 || true' EXIT
  local t0
  t0=$EPOCHREALTIME
  run up --hosts 4 --slots 2 --delay gnode4:10
  ((status == 0)) || fail "up: status $status: $out"
  ok "up with 4 hosts in $(seconds_since "$t0") s"
  # shellcheck source=/dev/null
  source "$state/env"
  record_processes

  run up
  [[ $status == 1 && $out == *"is there"* ]] || fail "a second up: status $status: $out"
  run status
  ((status == 0)) || fail "the cluster after a second up was refused: $out"
  ok "a second up refused, the cluster untouched"

  local host
  for host in gnode1 gnode2 gnode3 gnode4; do
    run exec "$host" hostname
    [[ $out == "$host" ]] || fail "$host calls itself $out"
  done
  ok "each host has its own name"

  # Both volumes seen alike by 8 processes on 4 hosts. mpirun runs in the
  # root namespace; the processes start in / and are given the paths.
  local a=$mount_base/vol-a b=$mount_base/vol-b
  status=0
  out=$(cd / && timeout 120 "$ULVANE_GLUSTER_MPIRUN" -np 8 "$probe" share "$a" "$b" 2>&1) || status=$?
  echo "$out"
  ((status == 0)) || fail "the processes did not all see each other's files (status $status)"
  local lines hosts
  lines=$(grep -cE '^rank [0-7] host gnode[1-4]: saw 16 of 16 files in 2 directories$' <<<"$out" || true)
  ((lines == 8)) || fail "$lines of 8 processes said they saw all 16 files"
  hosts=$(sed -n 's/^rank [0-7] host \(gnode[1-4]\):.*/\1/p' <<<"$out" | sort | uniq -c | awk '$1 == 2' | wc -l)
  ((hosts == 4)) || fail "the 8 processes were not 2 on each of the 4 hosts"
  ok "8 processes, 2 on each host, each saw all 16 files on both volumes"

  # The root namespace sees none of it: the mounts are the hosts'.
  [[ -z $(ls -A "$a") ]] || fail "the root namespace sees files in $a"

  # The one difference between the volumes, as gluster tells it and as
  # the bricks hold the files.
  run exec gserver gluster volume info vol-a
  [[ $out == *"Type: Distribute"* && $out == *"Number of Bricks: 2"* ]] || fail "vol-a: $out"
  run exec gserver gluster volume info vol-b
  [[ $out == *"Type: Replicate"* && $out == *"Number of Bricks: 1 x 2 = 2"* ]] || fail "vol-b: $out"
  local file copies_a copies_b
  for file in "$state"/bricks/vol-b-1/probe-*; do
    file=${file##*/}
    copies_a=$(find "$state"/bricks/vol-a-[12] -maxdepth 1 -name "$file" -type f -size +0 | wc -l)
    copies_b=$(find "$state"/bricks/vol-b-[12] -maxdepth 1 -name "$file" -type f -size +0 | wc -l)
    ((copies_a == 1 && copies_b == 2)) || fail "$file: $copies_a copies in vol-a's bricks, $copies_b in vol-b's"
  done
  (($(find "$state"/bricks/vol-b-1 -maxdepth 1 -name 'probe-*' | wc -l) == 8)) ||
    fail "vol-b's first brick does not hold the 8 files"
  ok "vol-a is distributed (each file on one brick), vol-b replica 2 (each file on both)"

  # gnode4's link is 10 ms each way slower; gnode1's is not.
  local delayed plain
  delayed=$(connect_times gnode4 | median)
  plain=$(connect_times gnode1 | median)
  ((delayed >= 19000 && plain < 10000)) ||
    fail "connections to gserver took $delayed us from gnode4 (delayed 2 x 10 ms) and $plain us from gnode1"
  ok "a connection takes $((delayed / 1000)) ms from the delayed gnode4, $((plain / 1000)) ms from gnode1"

  # ulvane-yelb-mpi by 8 processes in a directory of vol-b. Its counts are
  # fixed and far too long for a network file system, so the call shim
  # refuses its scratch files: what is run for real is the start across
  # the hosts (the lock, the marker every process must see, the host
  # lines), the clock offsets over the links, the gathering of every
  # process's figures and the results file on the volume.
  local dir=$b/ulvane-yelb-mpi
  run exec gnode2 mkdir "$dir"
  ((status == 0)) || fail "mkdir $dir: $out"
  local report errors
  report=$(mktemp)
  errors=$(mktemp)
  status=0
  (cd / && timeout 300 "$ULVANE_GLUSTER_MPIRUN" -np 8 --wdir "$dir" -x LD_PRELOAD="$shim" \
    -x ULVANE_SHIM_FAIL=data-x86-64-Linux -x ULVANE_YELB_STATUS=0 "$mpi_program" \
    </dev/null >"$report" 2>"$errors") || status=$?
  # Status 1: the figures do not measure the disk, as its scratch files
  # were refused; anything else is a fault.
  ((status == 1)) || fail "ulvane-yelb-mpi: status $status: $(cat "$report" "$errors")"
  grep -qx 'Process(es): 8' "$report" || fail "no 'Process(es): 8' in: $(cat "$report")"
  hosts=$(grep -E '^Rank:[0-7] Host: gnode[1-4]$' "$report" | awk '{print $3}' | sort -u | wc -l)
  (($(grep -cE '^Rank:[0-7] Host: gnode[1-4]$' "$report") == 8 && hosts == 4)) ||
    fail "the report does not name 8 processes on 4 hosts: $(cat "$report")"
  if grep -v 'the figures do not measure the disk' "$errors" | grep -q 'ulvane-yelb-mpi:'; then
    fail "ulvane-yelb-mpi said more than that its files were refused: $(cat "$errors")"
  fi
  run exec gnode3 sh -c "ls '$dir' | grep -c '^results_ulvane_yelb_mpi @'"
  [[ $out == 1 ]] || fail "gnode3 sees $out results files in $dir"
  rm -f "$report" "$errors"
  ok "ulvane-yelb-mpi ran on 8 processes over 4 hosts, its results file on vol-b seen from gnode3"

  compare_volumes "$a" "$b"

  # How long one of the benchmark's stream file cycles takes on the FUSE
  # mounts, for the record (no figure is checked).
  local volume
  for volume in vol-a vol-b; do
    run exec gnode1 "$probe" cycles 500 "$mount_base/$volume"
    ((status == 0)) || fail "stream cycles on $volume: $out"
    echo "gnode1: $out"
  done

  t0=$EPOCHREALTIME
  run down
  ((status == 0)) || fail "down: status $status: $out"
  ok "down in $(seconds_since "$t0") s"
  trap - EXIT
  nothing_left "after down"
  run down
  [[ $status == 0 && $out == *"nothing of a cluster here"* ]] || fail "down again: status $status: $out"
  ok "down again does nothing"
}

failed_up() {
  trap '"$hosts_script" down >/dev/null 2>&1 || true; ip netns del ulgt-gnode2 2>/dev/null || true' EXIT
  local step
  for step in network delay server volumes mounts files; do
    ULVANE_GLUSTER_FAIL_AFTER=$step run up --hosts 2 --delay gnode2:1
    ((status == 1)) || fail "up failing after $step: status $status: $out"
    [[ $out == *"failing after $step"* && $out == *"taking down what it made"* ]] ||
      fail "up failing after $step said: $out"
    nothing_left "up failing after $step"
  done

  # up killed midway, where it cannot clean up: down does.
  "$hosts_script" up --hosts 2 >/dev/null 2>&1 &
  local up=$! waited
  for ((waited = 0; waited < 200; waited++)); do
    [[ -f $state/hosts/gnode1/pid ]] && break
    sleep 0.05
  done
  [[ -f $state/hosts/gnode1/pid ]] || fail "up made no host within 10 s"
  kill -KILL "$up"
  wait "$up" 2>/dev/null || true
  # What it had started goes on: a host being set up then, say.
  sleep 1
  record_processes
  ((${#recorded_processes[@]} > 0)) || fail "the killed up left no process to take down"
  run down
  ((status == 0)) || fail "down after a killed up: status $status: $out"
  nothing_left "down after up was killed"
  recorded_processes=()

  # A namespace named as the cluster's, made by someone else, stops up
  # before it makes anything, and is left as it was.
  ip netns add ulgt-gnode2
  run up --hosts 2
  [[ $status == 1 && $out == *"in the way"*"ulgt-gnode2"* ]] ||
    fail "up with ulgt-gnode2 in the way: status $status: $out"
  [[ $(ip netns list | awk '{print $1}' | grep -E '^ulgt-') == ulgt-gnode2 && ! -e $state ]] ||
    fail "up touched something with ulgt-gnode2 in its way"
  ip netns del ulgt-gnode2
  trap - EXIT
  nothing_left "up refused"
}

case $mode in
  cluster) cluster ;;
  failed-up) failed_up ;;
  *) fail "unknown mode $mode" ;;
esac
