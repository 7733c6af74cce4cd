#!/usr/bin/env bash
# Configures a Release build and builds it into build/ (or the folder given
# as $1, with extra CMake arguments after it). TINTORA_WERROR=ON in the environment makes
# warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  ${TINTORA_WERROR:+-DTINTORA_WERROR=$TINTORA_WERROR} "$@" >/dev/null
cmake --build "$dir"
