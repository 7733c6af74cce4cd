#!/usr/bin/env bash
# Fails when one of the project's C/C++ files does not follow .clang-format, or
# when clang-format is missing: an unchecked format must not pass as a checked one.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() {
  echo "check_format: $*" >&2
  exit 1
}
command -v clang-format >/dev/null || fail "clang-format is missing (bash scripts/setup.sh installs it)"
all=$(bash scripts/project_files.sh)
files=$(grep -E '\.(c|cc|cpp|cxx|h|hh|hpp|hxx|inl)$' <<<"$all" || true)
[ -n "$files" ] || fail "found no C/C++ files"
mapfile -t sources <<<"$files"
clang-format --dry-run --Werror "${sources[@]}" || fail "the files above do not follow .clang-format"
echo "format: ${#sources[@]} C/C++ files follow .clang-format"
