#!/usr/bin/env bash
# Runs every fuzz target that fuzz/CMakeLists.txt lists, from a fuzz build, for a bounded time on
# a working copy of its seed corpus (fuzz/corpus/<target>, which stays as it is). Exits non-zero
# when a target finds a crash (the input that caused it is left in <build>/fuzz-artifacts), and
# when a listed target was not built, has no seeds or ran no input, or a seed folder belongs to
# no listed target: a run that fuzzed less than the list never passes.
#   fuzz/run-fuzzers.sh [build-dir] [seconds-per-target]
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-20}

targets=$(sed -n 's/^bldcfg_fuzzer(\([A-Za-z0-9_]*\).*/\1/p' fuzz/CMakeLists.txt)
if [ -z "$targets" ]; then
  echo "no fuzz target in fuzz/CMakeLists.txt"
  exit 1
fi

status=0
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  if ! grep -qx "$target" <<<"$targets"; then
    echo "$target: FAILED, seeds in fuzz/corpus but no such target in fuzz/CMakeLists.txt"
    status=1
  fi
done

mkdir -p "$build/fuzz-artifacts"
for target in $targets; do
  exe="$build/fuzz/$target"
  seeds=(fuzz/corpus/"$target"/*)
  corpus="$build/fuzz-corpus/$target"
  log="$build/fuzz-artifacts/$target.log"
  if [ ! -x "$exe" ]; then
    echo "$target: FAILED, not built ($exe missing)"
    status=1
    continue
  fi
  if [ ${#seeds[@]} -eq 0 ]; then
    echo "$target: FAILED, no seeds in fuzz/corpus/$target"
    status=1
    continue
  fi
  mkdir -p "$corpus"
  cp "${seeds[@]}" "$corpus"/
  if "$exe" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$build/fuzz-artifacts/$target-" "$corpus" >"$log" 2>&1; then
    inputs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | head -1)
    if [ "${inputs:-0}" -gt 0 ]; then
      echo "$target: $inputs inputs in ${seconds} s, no crash"
    else
      echo "$target: FAILED, ran no input, see $log"
      status=1
    fi
  else
    echo "$target: FAILED, see $log"
    grep -A30 -m1 -E '^==[0-9]+==|^SUMMARY|deadly signal|runtime error' "$log" || tail -30 "$log"
    status=1
  fi
done
exit $status
