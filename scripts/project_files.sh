#!/usr/bin/env bash
# Lists the project's own files, one a line: those git tracks and the new ones
# it does not ignore (so a file not yet added is checked too), but not build
# folders or node_modules. Fails outside a git checkout rather than list nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
# -z: git would otherwise quote a name with unusual characters.
git ls-files -z --cached --others --exclude-standard | sort -zu | while IFS= read -r -d '' f; do
  [ -f "$f" ] && printf '%s\n' "$f"
done
