#!/usr/bin/env bash
# Runs the benchmark once on tiny files and checks that it finished with a
# table row for every case. Arguments: the benchmark, the tintora program,
# a folder for its files.
set -euo pipefail
benchmark=$1
tintora=$2
work=$3
table=$(/usr/bin/python3 "$benchmark" --tintora "$tintora" --size 64x36 --frames 3 --rounds 1 \
  --threads 2 --work-dir "$work" --json "$work/bench_sequence.json")
echo "$table"
cases=$(/usr/bin/python3 "$benchmark" --help | sed -n 's/^cases: //p' | tr ',' '\n' | wc -l)
rows=$(grep -c -E '^\| (seq|file)_' <<<"$table")
if [ "$rows" -ne "$cases" ]; then
  echo "expected a table row for each of the $cases cases, found $rows"
  exit 1
fi
/usr/bin/python3 -c 'import json, sys; assert len(json.load(open(sys.argv[1]))["cases"]) == int(sys.argv[2])' \
  "$work/bench_sequence.json" "$cases"
