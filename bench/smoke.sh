#!/bin/sh
# The benchmark program's smoke run, for ctest: two rounds of the cheap
# workloads, then a check that the results are well-formed and make a
# table.  Times are not judged.
#
#   smoke.sh VOK_BENCH BENCH_TABLE_PY DIR
set -eu
bench=$1
table=$2
dir=$3
mkdir -p "$dir"
"$bench" --quick --rounds 2 --out "$dir/smoke.json" --filter \
    '^(CreateDestroy|Memory|AddOneByOne/100|AddInOneCall/100|SortedInsert/100|Keystroke/100|KeystrokeSelect/100|FirstLetter/100|PopupCall|Soak)$'
python3 "$table" --check "$dir/smoke.json"
python3 "$table" "$dir/smoke.json" "$dir/smoke.md"
grep -q '^| keystroke to idle' "$dir/smoke.md"
grep -q '^| create + realize + destroy ≤ 0.9 × motif | [0-9]' "$dir/smoke.md"
