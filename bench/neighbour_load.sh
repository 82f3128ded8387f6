#!/usr/bin/env bash
# A noisy neighbour for bench/blocks_calibration.sh's "loaded" condition:
# for SECONDS it keeps every online processor busy (one bash busy loop
# each) and writes to DISK_DIR with fsync (64 MiB at a time with dd
# conv=fsync, the file removed after each write), so that a comparison
# beside it shares the processors, the page cache and the disk with other
# work, as it would on a machine that is not quiet.
# Usage: bench/neighbour_load.sh SECONDS DISK_DIR
#   NEIGHBOUR_BURNERS=N sets the number of busy loops (default: the online
#   processors, getconf _NPROCESSORS_ONLN).
# Every child runs under timeout SECONDS, so the load stops by itself even
# when this script is killed with SIGKILL; on SIGTERM, SIGINT or at its
# end the script stops its children and removes the folder it wrote in
# (a fresh one made inside DISK_DIR). It is meant to run beside a
# comparison, not on its own: on its own it only heats the machine.
set -euo pipefail
usage() { echo "usage: $0 SECONDS DISK_DIR" >&2; exit 2; }
(($# == 2)) || usage
seconds=$1
disk_dir=$2
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "$0: SECONDS must be a positive integer, not $seconds" >&2; exit 2; }
[[ -d $disk_dir && -w $disk_dir ]] || { echo "$0: $disk_dir is not a writable folder" >&2; exit 2; }
burners=${NEIGHBOUR_BURNERS:-$(getconf _NPROCESSORS_ONLN)}
[[ $burners =~ ^[0-9]+$ ]] || { echo "$0: NEIGHBOUR_BURNERS must be a count, not $burners" >&2; exit 2; }

work=$(mktemp -d "$disk_dir/ulvane-yelb-neighbour-XXXXXX")
children=()
cleanup() {
  trap - EXIT INT TERM HUP
  # timeout runs its command in a process group of its own and passes a
  # SIGTERM it gets on to the whole group, dd included.
  if ((${#children[@]})); then
    kill -TERM "${children[@]}" 2>/dev/null || true
    wait "${children[@]}" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

for ((i = 0; i < burners; i++)); do
  timeout "$seconds" bash -c 'while :; do :; done' &
  children+=($!)
done
# dd fails when the disk is full; the pause keeps that from turning into a
# loop that only spins.
# shellcheck disable=SC2016 # $1 is expanded by the inner bash.
timeout "$seconds" bash -c '
  while :; do
    dd if=/dev/zero of="$1" bs=1M count=64 conv=fsync status=none || sleep 1
    rm -f "$1"
  done' neighbour "$work/fill" &
children+=($!)
echo "neighbour: $burners busy loops and fsync writes in $work for up to $seconds s" >&2
# A trapped signal ends this wait at once; the EXIT trap then stops the children.
wait "${children[@]}" || true
