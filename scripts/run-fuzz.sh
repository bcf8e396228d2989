#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a few seconds, starting from its seed corpus.
set -euo pipefail
build=$1
seconds=$2
top=$(cd "$(dirname "$0")/.." && pwd)
# The file loaders' inputs are written to scratch files: on a memory file system when there is
# one, so the disk does not set the pace.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work=$(mktemp -d)
  seeds="$top/fuzz/corpus/$name"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
  printf '%-28s ' "$name"
  if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 "$work" >"$work.log" 2>&1; then
    echo "clean ($(grep -o 'Done [0-9]* runs' "$work.log" | tail -n 1), $(grep -o 'exec/s: [0-9]*' "$work.log" | tail -n 1))"
  else
    echo "FAILED"; tail -n 40 "$work.log"; status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status
