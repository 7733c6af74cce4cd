#!/usr/bin/env bash
# Installs what is missing, checks the format and the scripts, builds
# (Release) and runs every test: each fuzz target for a bounded time, the
# whole suite under AddressSanitizer + UndefinedBehaviorSanitizer, the
# threaded tests under ThreadSanitizer, and last the whole suite as built.
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds=${TINTORA_FUZZ_SECONDS:-30}
# Every build here treats warnings as errors: build.sh, fuzz.sh and
# sanitize.sh hand this to CMake.
export TINTORA_WERROR=ON
# Each step says how long it took, so that a slow one shows in CI's log.
started=$SECONDS
step() {
  local begun=$SECONDS status=0
  "$@" || status=$?
  echo "== $* ($((SECONDS - begun)) s, $((SECONDS - started)) s in all)"
  return $status
}
step bash scripts/setup.sh
# The studio's browser test needs chromium and playwright-core; without them
# it reports itself skipped rather than failed.
step bash scripts/setup_browser.sh || echo "Browser set-up failed; the studio's browser test will be skipped."
step bash scripts/check_format.sh
step bash scripts/check_scripts.sh
# A Release build of everything, tests included: GCC warns at -O3 of what it
# does not see at -O2 (maybe-uninitialized), so those warnings fail too.
step bash scripts/build.sh build
step bash scripts/fuzz.sh "$fuzz_seconds"
step bash scripts/sanitize.sh all
step ctest --test-dir build --output-on-failure -j "$(nproc)"
