#!/usr/bin/env bash
# The ABI of a built library against its description committed in abi/.
#
#   abi_test.sh check DESCRIPTION LIBRARY [NAMES_FILE SYMBOLS_FILE]
#   abi_test.sh write DESCRIPTION LIBRARY
#
# check: describes LIBRARY with abidw as `write` does and compares the
# description with DESCRIPTION using abidiff.  Nothing changed: passes.
# Only additions (functions, variables, types reached by new functions):
# passes, and prints the command that records them.  Anything removed or
# changed (a function's signature, a record's size or a field's type or
# offset, a symbol gone): fails, with abidiff's report.  With NAMES_FILE
# (the names the library exports, one a line) and SYMBOLS_FILE (its Debian
# symbols file), every symbol of DESCRIPTION and of SYMBOLS_FILE must be a
# listed name, and a listed name missing from either is an addition to
# record.
#
# write: writes LIBRARY's description to DESCRIPTION (scripts/abi --update).
set -euo pipefail

mode=$1 description=$2 library=$3
names_file=${4:-} symbols_file=${5:-}

# The exported functions and variables and every type they reach; no
# dependencies, type ids that do not renumber when a type is added, and no
# paths (of the translation units, only the file names), so that every
# checkout writes the same description.
describe() {
    abidw --no-corpus-path --no-comp-dir-path --no-show-locs --no-elf-needed \
        --exported-interfaces-only --type-id-style hash "$1" |
        sed -E "s#(<abi-instr [^>]*path=')[^']*/#\\1#" >"$2"
    [[ -s $2 ]] || { echo "FAIL: abidw described nothing of $1" >&2; exit 1; }
}

update="scripts/abi --update"

if [[ $mode == write ]]; then
    describe "$library" "$description"
    exit 0
fi
[[ $mode == check ]] || { echo "usage: abi_test.sh check|write DESCRIPTION LIBRARY ..." >&2; exit 2; }

status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
additions=()

[[ -f $description ]] || { echo "FAIL: no description $description: run $update" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vok-abi.XXXXXX")
trap 'rm -rf "$work"' EXIT

describe "$library" "$work/current.abi"
report_status=0
abidiff --no-show-locs --suppressions "$(dirname "${BASH_SOURCE[0]}")/abidiff.supp" \
    "$description" "$work/current.abi" >"$work/report" 2>&1 || report_status=$?
cat "$work/report"

# abidiff's exit status is a set of bits: 1 error, 2 usage, 4 a change,
# 8 a change known to be incompatible.  Which changes they are, its
# summary lines say: "N Removed, M Changed (K filtered out), L Added".
if ((report_status & 3)); then
    fail "abidiff could not compare $(basename "$description") with $(basename "$library")"
elif ((report_status != 0)); then
    removed=0 changed=0 added=0
    while read -r r c a; do
        removed=$((removed + r)) changed=$((changed + c)) added=$((added + a))
    done < <(sed -n -E 's/.*changes summary: ([0-9]+) Removed(, ([0-9]+) Changed[^,]*)?, ([0-9]+) Added.*/\1 \3 \4/p' \
        "$work/report" | sed -E 's/^([0-9]+)  ([0-9]+)$/\1 0 \2/')
    echo "abidiff: $removed removed, $changed changed, $added added"
    if ((removed > 0 || changed > 0 || report_status & 8)); then
        fail "$(basename "$library") no longer has the ABI that $description describes" \
            "(abidiff's report above).  If the change is meant: one that keeps every size" \
            "and offset (a new field in place of reserved slots, as <Vok/ComboBoxP.h>" \
            "explains) is recorded with $update; any other is a new ABI, which takes a new" \
            "SONAME (the major version in CMakeLists.txt, the package names in" \
            "debian/control) and then $update."
    elif ((added > 0)); then
        additions+=("$(basename "$library") grew by $added")
    else
        fail "abidiff reports a change that is neither an addition nor a removal (above)"
    fi
fi

# The names: those of the committed description and of the Debian symbols
# file are all listed; a listed name that one of them lacks is an addition.
if [[ -n $names_file ]]; then
    listed() { sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$names_file" | LC_ALL=C sort -u; }
    compare() { # compare WHAT < NAMES
        local what=$1 name
        local -a theirs
        mapfile -t theirs < <(LC_ALL=C sort -u)
        [[ ${#theirs[@]} -gt 0 ]] || fail "$what names no symbol"
        for name in $(LC_ALL=C comm -13 <(listed) <(printf '%s\n' "${theirs[@]}")); do
            fail "$what has $name, which $(basename "$names_file") does not list"
        done
        for name in $(LC_ALL=C comm -23 <(listed) <(printf '%s\n' "${theirs[@]}")); do
            additions+=("$what lacks $name")
        done
    }
    compare "$(basename "$description")" < <(grep -o "<elf-symbol name='[^']*'" "$description" |
        sed "s/.*name='//; s/'$//")
    if [[ -f $symbols_file ]]; then
        compare "$(basename "$symbols_file")" < <(sed -n -E 's/^ ([^@ ]+)@Base .*/\1/p' "$symbols_file")
    else
        fail "no Debian symbols file $symbols_file"
    fi
fi

if [[ ${#additions[@]} -gt 0 ]]; then
    printf 'addition: %s\n' "${additions[@]}"
    echo "The ABI grew compatibly; record it with: $update"
fi
[[ $status == 0 ]] && echo "PASS"
exit $status
