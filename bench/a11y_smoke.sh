#!/bin/sh
# The accessibility bridge's benchmark workloads, a smoke run for ctest: two
# rounds on an accessibility bus with a listener (scripts/lib/bench_a11y.sh,
# in a session bus of its own), then a check that the results are
# well-formed and make their table.  Times are not judged.
#
#   a11y_smoke.sh VOK_BENCH BENCH_A11Y_SH BENCH_TABLE_PY DIR
set -eu
bench=$1
run=$2
table=$3
dir=$4
mkdir -p "$dir"
dbus-run-session -- bash "$run" "$bench" --quick --rounds 2 --out "$dir/a11y.json"
python3 "$table" --check "$dir/a11y.json"
python3 "$table" "$dir/a11y.json" "$dir/a11y.md"
grep -q '^| keystroke to idle, the accessibility bridge on with a listener ≤ 1.3 × without a bridge | [0-9]' "$dir/a11y.md"
grep -q '^| popup (click) to MapNotify (PopupClick: the list expanded) | [0-9]' "$dir/a11y.md"
