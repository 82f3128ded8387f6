#!/usr/bin/env bash
# A program that shares the benchmark's loop bodies (the MPI program, the
# comparison program) holds none of the benchmark's global state: no symbol
# that the benchmark's state object defines appears in the program.
# Usage: no_benchmark_state.sh BINARY OBJECT... (the benchmark
# library's objects; the one built from state.cpp is picked out)
set -euo pipefail
binary=$1
shift
state=
for object in "$@"; do [[ $object == */state.cpp.o ]] && state=$object; done
[[ -n $state ]] || { echo "no state.cpp object among the library's objects" >&2; exit 2; }
globals=$(nm --defined-only -g "$state" | awk '$2 ~ /^[BD]$/ {print $3}')
[[ -n $globals ]] || { echo "no globals found in $state" >&2; exit 2; }
found=$(nm "$binary" | awk '{print $NF}' | grep -Fxf <(printf '%s\n' "$globals") || true)
if [[ -n $found ]]; then
  echo "the benchmark's globals in $binary:" $found >&2
  exit 1
fi
echo "none of the $(wc -l <<<"$globals") globals of the benchmark's state is in $binary"
