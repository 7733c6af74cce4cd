#!/usr/bin/env bash
# Runs the test suite under the sanitizers, with no report allowed:
#   asan: every test under AddressSanitizer + UndefinedBehaviorSanitizer with
#         leak checking (build-asan);
#   tsan: the tests that render or iterate rows on several threads under
#         ThreadSanitizer (build-tsan).
# Usage: sanitize.sh [asan|tsan|all] (default all).
set -euo pipefail
cd "$(dirname "$0")/.."
which=${1:-all}
jobs=$(nproc)

bash scripts/setup.sh

build_asan() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTINTORA_SANITIZE=address,undefined -DTINTORA_BUILD_BENCH=OFF \
    ${TINTORA_WERROR:+-DTINTORA_WERROR=$TINTORA_WERROR} >/dev/null
  cmake --build build-asan
}

test_asan() {
  ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:abort_on_error=1:strict_string_checks=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"
}

# The executables whose tests run kernels on the host's thread pool: row
# iteration itself, renders through the plug-in at several thread counts,
# and the program's renders and colour conversions; frei0r instances
# rendering on several threads; raw frames through a pipe.
tsan_tests=(tintora_runtime_core_tests tintora_render_tests tintora_cli_render_tests
            tintora_sequence_runs_tests tintora_colour_tests tintora_frei0r_tests
            tintora_pipe_tests)

run_tsan() {
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTINTORA_SANITIZE=thread -DTINTORA_BUILD_BENCH=OFF \
    ${TINTORA_WERROR:+-DTINTORA_WERROR=$TINTORA_WERROR} >/dev/null
  cmake --build build-tsan --target tintora tintora_cli "${tsan_tests[@]}"
  mkdir -p build-tsan/test-tmp
  local failed=0
  for t in "${tsan_tests[@]}"; do
    echo "== $t under ThreadSanitizer"
    TEST_TMPDIR=$PWD/build-tsan/test-tmp TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp build-tsan/bin/"$t" \
      --gtest_brief=1 || failed=1
  done
  return $failed
}

case $which in
  asan) build_asan && test_asan ;;
  tsan) run_tsan ;;
  all)
    # The ASan suite's wall time is set by its few long tests (the browser
    # test above all) while most cores idle, so the ThreadSanitizer build and
    # run share that time; its log is printed once both are done.
    build_asan
    tsan_log=build-asan/tsan.log
    (renice -n 10 "$BASHPID" >/dev/null; run_tsan) >"$tsan_log" 2>&1 &
    tsan_pid=$!
    asan_status=0
    test_asan || asan_status=$?
    tsan_status=0
    wait "$tsan_pid" || tsan_status=$?
    cat "$tsan_log"
    [ "$asan_status" -eq 0 ] && [ "$tsan_status" -eq 0 ]
    ;;
  *) echo "usage: $0 [asan|tsan|all]" >&2; exit 2 ;;
esac
