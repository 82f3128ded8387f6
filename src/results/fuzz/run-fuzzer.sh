#!/usr/bin/env bash
# Builds the results parser's libFuzzer target with clang in a temporary
# directory (src/results configured on its own, so neither OpenMP nor
# GoogleTest is needed) and runs it for a bounded time on a corpus seeded
# from the test fixtures. It feeds the parser and then every writer.
#
# Usage: src/results/fuzz/run-fuzzer.sh [SECONDS]     (default 60)
# Needs: clang, libclang-rt-14-dev, cmake, nlohmann-json3-dev, libcli11-dev, libboost-dev.
# A crashing input is kept in $RESULTS_FUZZ_ARTIFACTS (default
# ${TMPDIR:-/tmp}/results-fuzz-artifacts); the exit status is then non-zero.
# Once the fault is mended, copy it into src/results/fuzz/crashes/, where
# `ctest -L results` replays it for good.
set -euo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds == 0)); then
  echo "usage: $0 [SECONDS]" >&2
  exit 2
fi
clangxx="${CLANGXX:-clang++}"
if ! command -v "$clangxx" >/dev/null; then
  echo "$0: $clangxx not found (apt-get install clang libclang-rt-14-dev)" >&2
  exit 2
fi

fuzz_dir="$(cd "$(dirname "$0")" && pwd)"
results_dir="$(dirname "$fuzz_dir")"
fixtures="$(cd "$results_dir/../../tests/results/fixtures" && pwd)"
artifacts="${RESULTS_FUZZ_ARTIFACTS:-${TMPDIR:-/tmp}/results-fuzz-artifacts}"
work="$(mktemp -d "${TMPDIR:-/tmp}/results-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

echo "== configuring and building the fuzzer with $clangxx"
if ! cmake -S "$results_dir" -B "$work/build" -DCMAKE_CXX_COMPILER="$clangxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DULVANE_YELB_FUZZ=ON >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  exit 1
fi
cmake --build "$work/build" --target results_parser_fuzzer -j "$(nproc)"

# An input is a file name, a newline, then the file's text.
mkdir -p "$work/corpus" "$artifacts"
# The fixtures' files, and the paired-blocks folder's comparison.json.
for fixture in "$fixtures"/* "$fixtures"/blocks-out/comparison.json; do
  [[ -f "$fixture" ]] || continue
  {
    echo "results_ulvane_yelb_mac @ UTC time Mon Dec 14 05:43:19 2026.txt"
    cat "$fixture"
  } >"$work/corpus/$(basename "$fixture")"
done
# Saved crash inputs too, so that the fuzzer starts from what once broke.
for saved in "$fuzz_dir"/crashes/*; do
  [[ -f "$saved" && "$(basename "$saved")" != README.md ]] && cp "$saved" "$work/corpus/"
done

echo "== fuzzing for $seconds s"
"$work/build/results_parser_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=16384 -dict="$fuzz_dir/report.dict" -artifact_prefix="$artifacts/" \
  -print_final_stats=1 "$work/corpus"
