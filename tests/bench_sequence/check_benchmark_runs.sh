#!/usr/bin/env bash
# Runs the benchmark once on tiny files and checks that it finished with a
# table row for every case, and that ffmpeg ran as a peer of every sequence
# or the row says why not. Arguments: the benchmark, the tintora program, a
# folder for its files.
set -euo pipefail
benchmark=$1
tintora=$2
work=$3
tiny=(--tintora "$tintora" --size 64x36 --frames 3 --rounds 1 --threads 2 --work-dir "$work")
fail() {
  echo "$*"
  exit 1
}
# Checks the JSON file $1 with the Python expression $2 over `cases`, the
# rows by case name.
check_json() {
  /usr/bin/python3 -c '
import json, sys
cases = {row["case"]: row for row in json.load(open(sys.argv[1]))["cases"]}
sys.exit(0 if eval(sys.argv[2]) else 1)' "$1" "$2" || fail "$1: expected $2"
}

table=$(/usr/bin/python3 "$benchmark" "${tiny[@]}" --json "$work/bench_sequence.json")
echo "$table"
names=$(/usr/bin/python3 "$benchmark" --help | sed -n 's/^cases: //p' | tr ',' '\n')
cases=$(wc -l <<<"$names")
sequences=$(grep -c 'seq_' <<<"$names")
# The first table has a row for every case, the ffmpeg table one for every
# sequence, each with its ratio (Debian's ffmpeg writes every sequence's format).
rows=$(sed '/lut3d/q' <<<"$table" | grep -c -E '^\| (seq|file)_')
[ "$rows" -eq "$cases" ] || fail "expected a table row for each of the $cases cases, found $rows"
ffmpeg_rows=$(sed '1,/lut3d/d' <<<"$table" | grep -c -E '^\| seq_.* [0-9]+\.[0-9]+ \|$')
[ "$ffmpeg_rows" -eq "$sequences" ] ||
  fail "expected an ffmpeg row with a ratio for each of the $sequences sequences, found $ffmpeg_rows"
check_json "$work/bench_sequence.json" "len(cases) == $cases"
check_json "$work/bench_sequence.json" 'all(row["ffmpeg"]["written"] and len(row["seconds"]["ffmpeg"]) == 1 for name, row in cases.items() if name.startswith("seq_"))'
check_json "$work/bench_sequence.json" 'all(row["ffmpeg"] is None and "ffmpeg" not in row["seconds"] for name, row in cases.items() if name.startswith("file_"))'

# An ffmpeg without an encoder of the case's format: that row says so and
# gives no figure, the others still run.
mkdir -p "$work/bin"
cat >"$work/bin/ffmpeg" <<'EOF'
#!/bin/sh
if [ "$*" = "-hide_banner -encoders" ]; then
  ffmpeg "$@" | grep -v ' exr '
else
  exec ffmpeg "$@"
fi
EOF
chmod +x "$work/bin/ffmpeg"
table=$(/usr/bin/python3 "$benchmark" "${tiny[@]}" --cases seq_exr_half_zip,seq_png8 \
  --ffmpeg "$work/bin/ffmpeg" --json "$work/without_exr.json")
echo "$table"
grep -q -E '^\| seq_exr_half_zip \| ffmpeg cannot write it \(no exr encoder\) \| - \| - \|' <<<"$table" ||
  fail "expected the EXR sequence's ffmpeg row to say ffmpeg cannot write it"
check_json "$work/without_exr.json" 'not cases["seq_exr_half_zip"]["ffmpeg"]["written"] and "ffmpeg" not in cases["seq_exr_half_zip"]["seconds"] and cases["seq_png8"]["ffmpeg"]["written"]'

# Asked for and missing: a clear failure before any work.
if error=$(/usr/bin/python3 "$benchmark" "${tiny[@]}" --cases seq_png8 \
  --ffmpeg "$work/none/ffmpeg" 2>&1); then
  fail "expected a run with a missing ffmpeg to fail"
fi
grep -q "compare_with_copy: $work/none/ffmpeg: no such program (see --ffmpeg, or --no-ffmpeg" \
  <<<"$error" || fail "expected the missing ffmpeg named, found: $error"

# Left out, it is neither needed nor run.
table=$(/usr/bin/python3 "$benchmark" "${tiny[@]}" --cases seq_png8 --no-ffmpeg \
  --ffmpeg "$work/none/ffmpeg" --json "$work/no_ffmpeg.json")
if grep -q lut3d <<<"$table"; then fail "expected no ffmpeg table with --no-ffmpeg"; fi
check_json "$work/no_ffmpeg.json" 'cases["seq_png8"]["ffmpeg"] is None and "ffmpeg" not in cases["seq_png8"]["seconds"]'
