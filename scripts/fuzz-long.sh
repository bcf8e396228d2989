#!/usr/bin/env bash
# The long fuzz run: every target of a fuzz build for a number of executions, several at once,
# each from a copy of its seed corpus. What a clean run found that adds coverage is merged back
# into fuzz/corpus/<target> as the smallest set of new inputs that covers it, so the seeds stay
# small. Logs and any crash input are kept in out/fuzz-long/. Fails when any target finds
# something.
#   scripts/fuzz-long.sh BUILD RUNS JOBS
set -euo pipefail
build=$1
runs=$2
jobs=$3
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/out/fuzz-long"
mkdir -p "$out"
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm

# One target: coverage of the seeds before, the run, the merge, coverage after.
fuzz_one() {
  local target=$1 name seeds work log
  name=$(basename "$target")
  seeds="$top/fuzz/corpus/$name"
  work="$out/$name.corpus"
  log="$out/$name.log"
  mkdir -p "$seeds"
  rm -rf "$work" && mkdir -p "$work" && cp -r "$seeds"/. "$work"/
  local before after
  before=$("$target" -runs=0 "$seeds" 2>&1 | grep -o 'cov: [0-9]* ft: [0-9]*' | tail -n 1)
  if ! "$target" -runs="$runs" -rss_limit_mb=2048 -artifact_prefix="$out/$name-" -print_final_stats=1 \
      "$work" >"$log" 2>&1; then
    echo "$name FAILED: see $log"; tail -n 30 "$log"; return 1
  fi
  "$target" -set_cover_merge=1 -rss_limit_mb=2048 "$seeds" "$work" >"$out/$name.merge.log" 2>&1
  after=$("$target" -runs=0 "$seeds" 2>&1 | grep -o 'cov: [0-9]* ft: [0-9]*' | tail -n 1)
  printf '%-22s %s runs, %s exec/s; seeds %s -> %s (%s files)\n' "$name" \
    "$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')" \
    "$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$')" \
    "$before" "$after" "$(ls "$seeds" | wc -l)"
  rm -rf "$work"
}
export -f fuzz_one
export top out runs

ls "$build"/fuzz/fuzz_* | xargs -P "$jobs" -I{} bash -c 'fuzz_one {}'
