#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time on a working copy of its seed corpus
# (fuzz/corpus/<target>, which stays as it is). Exits non-zero when a target finds a crash; the
# input that caused it is left in <build>/fuzz-artifacts.
#   fuzz/run-fuzzers.sh [build-dir] [seconds-per-target]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-20}

mkdir -p "$build/fuzz-artifacts"
status=0
for exe in "$build"/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  target=$(basename "$exe")
  corpus="$build/fuzz-corpus/$target"
  log="$build/fuzz-artifacts/$target.log"
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  if "$exe" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$build/fuzz-artifacts/$target-" "$corpus" >"$log" 2>&1; then
    echo "$target: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$') inputs in ${seconds} s, no crash"
  else
    echo "$target: FAILED, see $log"
    grep -A30 -m1 -E '^==[0-9]+==|^SUMMARY|deadly signal|runtime error' "$log" || tail -30 "$log"
    status=1
  fi
done
exit $status
