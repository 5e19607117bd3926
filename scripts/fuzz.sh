#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, in build-fuzz) and runs every one over its corpus in
# fuzz/corpus/<name>, failing at the first crash or broken rule.
#
#   scripts/fuzz.sh                   every target, FUZZ_SECONDS (default 20) seconds each
#   scripts/fuzz.sh pkzip_cmd script  only these targets
#   FUZZ_SECONDS=3600 FUZZ_PARALLEL=4 scripts/fuzz.sh    a longer run
#
# New inputs found on the way go to build-fuzz/fuzz-work/<name> (the kept corpus is not changed);
# a failing input is written to build-fuzz/fuzz-artifacts/<name>/ and its log shown.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-20}
cores=$(nproc)
parallel=${FUZZ_PARALLEL:-$(( cores / 2 > 8 ? 8 : (cores / 2 > 0 ? cores / 2 : 1) ))}

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing (Debian: apt-get install clang libclang-rt-14-dev)" >&2
  exit 1
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DTAZLE_FUZZ=ON -DTAZLE_SANITIZE=ON \
  -DTAZLE_TESTS=OFF -DTAZLE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" --target tazle_fuzz -j"$cores"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do
    [ -x "$exe" ] && targets+=("$(basename "$exe" | sed 's/^fuzz_//')")
  done
fi

run_one() {
  local name=$1 build=$2 root=$3 seconds=$4
  local exe=$build/fuzz/fuzz_$name
  local seeds=$root/fuzz/corpus/$name
  # The settings file targets share one corpus; each front-end reads it as its own record.
  case $name in config_*) seeds=$root/fuzz/corpus/config ;; esac
  local work=$build/fuzz-work/$name art=$build/fuzz-artifacts/$name log=$build/fuzz-logs/$name.log
  mkdir -p "$work" "$art" "$(dirname "$log")" "$seeds"
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=4096 -print_final_stats=1 \
     -artifact_prefix="$art/" "$work" "$seeds" >"$log" 2>&1; then
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz $name: ok, $runs runs in ${seconds}s"
  else
    echo "fuzz $name: FAILED (log $log, input in $art)"
    tail -40 "$log"
    return 1
  fi
}
export -f run_one

summary=$build/fuzz-logs/summary.txt
mkdir -p "$(dirname "$summary")"
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {} "$build" "$root" "$seconds" \
  | tee "$summary" || true
passed=$(grep -c ': ok,' "$summary" || true)
failed=$(( ${#targets[@]} - passed ))
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
