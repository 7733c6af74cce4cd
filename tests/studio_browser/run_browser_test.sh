#!/usr/bin/env bash
# The studio's browser test as CTest runs it: installs chromium and
# playwright-core when missing, then drives the page. Exit 77 (skipped) only
# when chromium is still not there. Arguments go to studio_browser.mjs:
#   run_browser_test.sh [TINTORA] [--only editing,keys] [--screenshot DIR]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if ! bash "$here/../../scripts/setup_browser.sh"; then
  echo "Setting up the browser failed; the test is skipped if chromium is missing."
fi
exec node "$here/studio_browser.mjs" "$@"
