#!/usr/bin/env bash
# Checks the dynamic interface of the built library: its SONAME, and that it
# exports exactly the public C names (default visibility is hidden, and
# VOK_EXPORT marks the public ones): no C++-mangled name, no internal
# procedure.
#
#   exported_symbols_test.sh LIBRARY EXPECTED_SONAME
set -euo pipefail

lib=$1 expected_soname=$2
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

soname=$(objdump -p "$lib" | awk '$1 == "SONAME" { print $2 }')
echo "SONAME: ${soname:-<none>}"
[[ $soname == "$expected_soname" ]] || fail "SONAME is '${soname}', expected $expected_soname"

mapfile -t exported < <(nm -D --defined-only "$lib" | awk '{ print $NF }' | sed 's/@.*//' | sort -u)
echo "exported: ${exported[*]}"

# The public names, and the markers the linker itself adds to every library.
public='^(vokComboBoxWidgetClass|vokComboBoxClassRec|XmCreateComboBox|VokCreateComboBox|VokComboBox[A-Za-z0-9_]+|canvusWidgetClass|canvusClassRec|Canvus[A-Za-z0-9_]*|canvus[A-Za-z0-9_]*|AppGetNextTimeOut2)$'
linker='^(__bss_start|_edata|_end|_init|_fini)$'
for sym in "${exported[@]}"; do
    # AddressSanitizer builds add an ODR marker beside each exported variable.
    sym=${sym#__odr_asan.}
    if [[ $sym == _Z* ]]; then
        fail "C++-mangled symbol exported: $sym ($(echo "$sym" | c++filt))"
    elif ! [[ $sym =~ $public || $sym =~ $linker ]]; then
        fail "not a public name, yet exported: $sym"
    fi
done

for sym in vokComboBoxWidgetClass vokComboBoxClassRec XmCreateComboBox VokCreateComboBox \
    VokComboBoxGetSelectedPos; do
    printf '%s\n' "${exported[@]}" | grep -qx "$sym" || fail "public name not exported: $sym"
done

[[ $status == 0 ]] && echo "PASS"
exit $status
