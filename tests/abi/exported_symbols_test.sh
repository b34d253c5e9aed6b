#!/usr/bin/env bash
# Checks the dynamic interface of the built library: its SONAME, and that it
# exports exactly the public C names listed in exported_names.txt beside
# this script (default visibility is hidden, and VOK_EXPORT marks the public
# ones): every listed name is exported, and nothing else is, be it a
# C++-mangled name, an internal procedure or a stray C name.
#
#   exported_symbols_test.sh LIBRARY EXPECTED_SONAME [NAMES_FILE]
set -euo pipefail

lib=$1 expected_soname=$2
names_file=${3:-$(dirname "${BASH_SOURCE[0]}")/exported_names.txt}
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

soname=$(objdump -p "$lib" | awk '$1 == "SONAME" { print $2 }')
echo "SONAME: ${soname:-<none>}"
[[ $soname == "$expected_soname" ]] || fail "SONAME is '${soname}', expected $expected_soname"

# The public names: one a line; blank lines and '#' comments are skipped.
mapfile -t public < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$names_file")
[[ ${#public[@]} -gt 0 ]] || fail "no names in $names_file"
mapfile -t duplicates < <(printf '%s\n' "${public[@]}" | sort | uniq -d)
[[ ${#duplicates[@]} -eq 0 ]] || fail "listed twice in $names_file: ${duplicates[*]}"

mapfile -t exported < <(nm -D --defined-only "$lib" | awk '{ print $NF }' | sed 's/@.*//' | sort -u)
echo "exported: ${exported[*]}"

declare -A listed=() seen=()
for sym in "${public[@]}"; do
    listed[$sym]=1
done

# The markers the linker itself adds to every library.
linker='^(__bss_start|_edata|_end|_init|_fini)$'
for sym in "${exported[@]}"; do
    # AddressSanitizer builds add an ODR marker beside each exported variable.
    name=${sym#__odr_asan.}
    if [[ -n ${listed[$name]:-} ]]; then
        [[ $name == "$sym" ]] && seen[$name]=1
    elif [[ $name == _Z* ]]; then
        fail "C++-mangled symbol exported: $name ($(echo "$name" | c++filt))"
    elif ! [[ $name =~ $linker ]]; then
        fail "not a public name, yet exported: $name"
    fi
done

for sym in "${public[@]}"; do
    [[ -n ${seen[$sym]:-} ]] || fail "public name not exported: $sym"
done

[[ $status == 0 ]] && echo "PASS"
exit $status
