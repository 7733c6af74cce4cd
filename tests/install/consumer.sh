#!/usr/bin/env bash
# Installs the build into a fresh prefix, then configures and builds the
# project in consumer/ against it with find_package(Tintora) and runs it: it
# must load the installed plug-in and report the version `tintora info` does.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work="$TEST_TMPDIR/consumer"
rm -rf "$work"
prefix="$work/prefix"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
[ -f "$prefix/lib/cmake/Tintora/TintoraConfigVersion.cmake" ] || fail "no TintoraConfigVersion.cmake"
cmake -S "$here/consumer" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  >"$work/configure.log" 2>&1 || fail "configure: $(cat "$work/configure.log")"
cmake --build "$work/build" >"$work/build.log" 2>&1 || fail "build: $(cat "$work/build.log")"
out=$("$work/build/consumer") || fail "consumer exited with $?"
grep -qx "Plug-in:      $prefix/lib/tintora/tintora.plugin" <<<"$out" ||
  fail "not the installed plug-in: $out"
want=$("$prefix/bin/tintora" info | sed -n 's/^Version:.* = /Version:      /p')
[ -n "$want" ] || fail "tintora info printed no version"
grep -qxF "$want" <<<"$out" || fail "version: got '$out', want '$want'"
echo "ok: $want"
