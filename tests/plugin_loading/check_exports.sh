#!/usr/bin/env bash
# The plug-in's dynamic symbol table defines its two entry points and nothing else.
set -euo pipefail
expected=$'EffectMainExtra\nPluginDataEntryFunction'
actual=$(nm -D --defined-only "$1" | awk '{print $NF}' | sort)
if [ "$actual" != "$expected" ]; then
  echo "exported symbols of $1:"
  echo "$actual"
  exit 1
fi
