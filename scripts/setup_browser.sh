#!/usr/bin/env bash
# Installs what the studio's browser test needs, when missing: Debian's
# chromium and Node.js, and the playwright-core package that drives the
# browser. Playwright never fetches a browser of its own here: the test hands
# it the chromium found on PATH.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# One set-up at a time (the browser tests of two build trees may start
# together): npm ci empties node_modules before it fills it again.
exec 9<"${BASH_SOURCE[0]}"
flock 9
packages=()
command -v chromium >/dev/null 2>&1 || packages+=(chromium)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
if ((${#packages[@]})); then
  echo "Installing: ${packages[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  # Run by the browser test too, beside others that may hold the package
  # lock (the package test installing the .deb): wait for it.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${packages[@]}" >/dev/null
fi
if [ ! -d "$root/tests/studio_browser/node_modules/playwright-core" ]; then
  echo "Installing playwright-core"
  (cd "$root/tests/studio_browser" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
fi
