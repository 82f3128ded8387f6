#!/bin/sh
# Runs the results tool on recorded comparisons' output folders and checks
# its summary, JSON and CSV exports, chart and exit status against the bytes kept
# beside them, so that a change of the code that reads, analyses or writes
# a comparison cannot change what users see without the kept bytes
# changing in the same commit.
#
#   recorded_outputs.sh TOOL FIXTURES [--update]
#
# FIXTURES holds comparisons.tar.xz (real OUT folders: two directories with
# rate figures, two with latency figures, one directory's latency), the
# hand-made folders blocks-out and latency-out beside it, and expected/,
# where --update writes the bytes anew.
set -eu
tool=$1
fixtures=$2
update=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xJf "$fixtures/recorded/comparisons.tar.xz" -C "$work"
cp -R "$fixtures/blocks-out" "$fixtures/latency-out" "$work/"
expected=$fixtures/recorded/expected
failed=0
for out in rate-2 lat-2 lat-1 blocks-out latency-out; do
  status=0
  "$tool" "$work/$out" >"$work/$out.summary.txt" 2>"$work/$out.stderr.txt" || status=$?
  json_status=0
  "$tool" --json "$work/$out" >"$work/$out.json" 2>/dev/null || json_status=$?
  csv_status=0
  "$tool" --csv "$work/$out" >"$work/$out.csv" 2>/dev/null || csv_status=$?
  "$tool" --svg "$work/$out.svg" "$work/$out" >/dev/null 2>&1 || true
  printf 'summary %s\njson %s\ncsv %s\n' "$status" "$json_status" "$csv_status" >"$work/$out.status.txt"
  # Messages name the folder, which lies in a fresh directory each time.
  sed "s|$work/||g" "$work/$out.stderr.txt" >"$work/$out.stderr" && mv "$work/$out.stderr" "$work/$out.stderr.txt"
  for kind in summary.txt stderr.txt json csv svg status.txt; do
    if [ "$update" = --update ]; then
      cp "$work/$out.$kind" "$expected/$out.$kind"
    elif ! cmp -s "$expected/$out.$kind" "$work/$out.$kind"; then
      echo "$out.$kind differs from the kept bytes:"
      diff -u "$expected/$out.$kind" "$work/$out.$kind" | head -40 || true
      failed=1
    fi
  done
done
exit $failed
