#!/usr/bin/env bash
# Blocks against whole runs on real pairs of file systems: a directory on
# disk (DISK_DIR, by default a fresh one under the current directory)
# against /dev/shm, and against xfs on a loop image when mkfs.xfs is there
# and this runs as root; each pair both ways (the reference first, then
# swapped). For each comparison it prints both summaries' rows of every
# headline figure side by side (blocks: ratio low high verdict; runs: the
# medians, change and the Hodges-Lehmann ratio where the summary has it)
# and the time each method took.
# Usage: bench/blocks_agreement.sh [build directory] [DISK_DIR] [--time D] [--runs N] [--threads T]
# Long: each pair runs two blocks comparisons (--time, default 2m) and two
# whole-run comparisons (--runs, default 3, minutes each). Run it on a
# quiet machine.
set -euo pipefail
build=$(realpath "${1:-build/release}")
disk_parent=${2:-$PWD}
shift $(($# > 2 ? 2 : $#))
time=2m
runs=3
threads=1
while (($#)); do
  case $1 in
    --time) time=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
compare=$build/ulvane-yelb-compare
[[ -x $compare ]] || { echo "no $compare: build it first" >&2; exit 2; }
disk=$(mktemp -d "$disk_parent/ulvane-yelb-agreement-XXXXXX")
memory=$(mktemp -d /dev/shm/ulvane-yelb-agreement-XXXXXX)
outs=$(mktemp -d)
image= xfs=
cleanup() {
  [[ -n $xfs ]] && umount "$xfs" 2>/dev/null && rmdir "$xfs"
  [[ -n $image ]] && rm -f "$image"
  rm -rf "$disk" "$memory" "$outs"
}
trap cleanup EXIT

pairs=("$disk $memory" "$memory $disk")
if command -v mkfs.xfs >/dev/null && [[ $(id -u) == 0 ]]; then
  image=$(mktemp "$disk_parent/ulvane-yelb-xfs-XXXXXX.img")
  truncate -s 1G "$image"
  mkfs.xfs -q "$image"
  xfs=$(mktemp -d)
  mount -o loop "$image" "$xfs"
  pairs+=("$disk $xfs" "$xfs $disk")
else
  echo "no xfs pair: needs mkfs.xfs and root for a loop mount" >&2
fi

# The rows of a summary, keyed by their first two words (test scope).
rows() { awk 'NF > 4 && /\[1\] vs \[2\]/ {print $1 " " $2 "\t" $0}' "$1" | sort; }

k=0
for pair in "${pairs[@]}"; do
  read -r a b <<<"$pair"
  k=$((k + 1))
  echo "== $(df --output=fstype "$a" | tail -1) $a  vs  $(df --output=fstype "$b" | tail -1) $b"
  for method in blocks runs; do
    options=(--method "$method" --threads "$threads" --out "$outs/$k-$method")
    [[ $method == blocks ]] && options+=(--time "$time") || options+=(--runs "$runs")
    start=$(date +%s)
    "$compare" "${options[@]}" "$a" "$b" >"$outs/$k-$method.txt" 2>"$outs/$k-$method.err" ||
      echo "($method comparison ended with status $?; see its standard error below)" >&2
    echo "$method: $(($(date +%s) - start)) s"
  done
  join -t $'\t' <(rows "$outs/$k-blocks.txt") <(rows "$outs/$k-runs.txt") |
    awk -F '\t' '{printf "blocks: %s\nruns:   %s\n\n", $2, $3}'
done
