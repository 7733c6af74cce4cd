#!/usr/bin/env bash
# Fails when a shell script has a shellcheck finding, a Python file a pyflakes
# finding, or a JavaScript file does not parse (node --check), or when one of
# those tools is missing. Files are found by their name and, without an
# extension, by their #! line, so a new script is checked without a list.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() {
  echo "check_scripts: $*" >&2
  exit 1
}
for tool in shellcheck pyflakes3 node; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/setup.sh installs it)"
done
files=$(bash scripts/project_files.sh)
shell=() python=() javascript=()
while IFS= read -r f; do
  case "$f" in
    *.sh) shell+=("$f") ;;
    *.py) python+=("$f") ;;
    *.js | *.mjs | *.cjs) javascript+=("$f") ;;
    *)
      [[ ${f##*/} == *.* ]] && continue
      first=$(head -n 1 "$f" | tr -d '\0')
      if [[ $first =~ ^#!.*python ]]; then
        python+=("$f")
      elif [[ $first =~ ^#!.*[/[:space:]](ba|da|k)?sh([[:space:]]|$) ]]; then
        shell+=("$f")
      fi
      ;;
  esac
done <<<"$files"
((${#shell[@]})) || fail "found no shell scripts"
((${#python[@]})) || fail "found no Python files"
((${#javascript[@]})) || fail "found no JavaScript files"

status=0
shellcheck "${shell[@]}" || status=1
pyflakes3 "${python[@]}" || status=1
for f in "${javascript[@]}"; do
  node --check "$f" || status=1
done
((status == 0)) || fail "the findings above need fixing"
echo "scripts: ${#shell[@]} shell, ${#python[@]} Python and ${#javascript[@]} JavaScript files pass"
