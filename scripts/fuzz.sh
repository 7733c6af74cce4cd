#!/usr/bin/env bash
# Builds the fuzzers with clang into build-fuzz and runs every one of them for
# the given number of seconds (default 30), all at once. Fails when any of
# them finds a crash, a leak, a hang or a broken promise; the input is left
# in build-fuzz/crashes/. Inputs that add coverage collect in
# build-fuzz/corpus/ (seeded from fuzz/corpus/) and are kept between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
targets=(arbitrary_data render control_events settings_file preset_file image_file)

bash scripts/setup.sh fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTINTORA_BUILD_FUZZ=ON -DTINTORA_BUILD_TESTS=OFF -DTINTORA_BUILD_BENCH=OFF \
  -DTINTORA_SANITIZE=fuzzer-no-link,address,undefined \
  ${TINTORA_WERROR:+-DTINTORA_WERROR=$TINTORA_WERROR} >/dev/null
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

mkdir -p build-fuzz/crashes build-fuzz/logs
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
pids=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  # The image-file target goes through the image libraries, whose one known
  # leak the suppressions name by a library frame: that needs full stacks.
  asan=$ASAN_OPTIONS
  [ "$t" = image_file ] && asan=$ASAN_OPTIONS:fast_unwind_on_malloc=0
  ASAN_OPTIONS=$asan "build-fuzz/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/crashes/$t-" \
    "build-fuzz/corpus/$t" "fuzz/corpus/$t" >"build-fuzz/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/logs/$t.log" | grep -o '[0-9]*$' || true)
  corpus=$(find "build-fuzz/corpus/$t" -type f | wc -l)
  printf '%-16s %-7s executions %-10s corpus %s\n' "$t" "$status" "${runs:-?}" "$corpus"
  if [ "$status" = FAILED ]; then
    grep -E 'ERROR|check failed|runtime error|SUMMARY|Test unit written' "build-fuzz/logs/$t.log" | head -8
  fi
done
exit $failed
