#!/usr/bin/env bash
# The reference pages, as `cmake --install` installs them:
#   - every page renders with groff -man -ww, on PostScript and on a
#     terminal, without a single warning;
#   - every name the libraries export is named in the text of a page;
#   - every exported function has a page of its own name, or one that
#     sources the page describing it, so that `man NAME` finds it
#     (XmCreateComboBox and the five XmComboBox functions excepted: those
#     pages are Motif's own, and VokMotifComboBox(3) names them), and each of
#     the latter is linked (.BR NAME (3)) from a page;
#   - every Vok page that a page refers to is installed, and so is every
#     page of doc/man.
#
#   man_pages_test.sh MAN_SOURCE_DIR BUILD_DIR NAME_LISTS LIBRARIES
# NAME_LISTS and LIBRARIES are lists separated by colons.
set -euo pipefail

src=$(realpath "$1") build=$(realpath "$2")
IFS=: read -r -a name_lists <<<"$3"
IFS=: read -r -a libraries <<<"$4"
# The pages are rendered from the manual's root below: absolute paths.
for i in "${!name_lists[@]}"; do name_lists[i]=$(realpath "${name_lists[i]}"); done
for i in "${!libraries[@]}"; do libraries[i]=$(realpath "${libraries[i]}"); done

work=$(mktemp -d "${TMPDIR:-/tmp}/man_pages.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
problem() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Names whose page of that name belongs to Motif: an alias would replace it.
motif_pages='^(XmCreateComboBox|XmComboBoxAddItem|XmComboBoxDeletePos|XmComboBoxSelectItem|XmComboBoxSetItem|XmComboBoxUpdate)$'

cmake --install "$build" --component man --prefix "$work/prefix" >/dev/null
mandir=$(find "$work/prefix" -type d -path '*/man/man3' | head -n1)
[[ -n $mandir ]] || { echo "FAIL: nothing installed under man/man3" >&2; exit 1; }
manroot=$(dirname "$mandir")

for page in "$src"/*.3; do
    [[ -f $mandir/$(basename "$page") ]] || problem "$(basename "$page") is not installed"
done

# Render every installed page from the manual's root, as man does, so that
# the .so requests of the alias pages resolve.
mkdir -p "$work/text"
cd "$manroot"
pages=0
for page in man3/*.3; do
    name=$(basename "$page" .3)
    for device in ps utf8; do
        if ! warnings=$(groff -t -man -ww -z -T"$device" "$page" 2>&1); then
            problem "$name ($device): groff failed: $warnings"
        elif [[ -n $warnings ]]; then
            problem "$name ($device): $warnings"
        fi
    done
    groff -t -man -Tutf8 -P-cbou "$page" >"$work/text/$name.txt" 2>/dev/null
    [[ -s $work/text/$name.txt ]] || problem "$name renders empty"
    pages=$((pages + 1))
done
echo "rendered $pages installed pages"

# The exported names, and which of them are functions.
declare -A kind=()
for lib in "${libraries[@]}"; do
    while read -r _ type symbol; do
        kind[${symbol%%@*}]=$type
    done < <(nm -D --defined-only "$lib")
done
names=0
for list in "${name_lists[@]}"; do
    while read -r name; do
        [[ -z $name || $name == \#* ]] && continue
        names=$((names + 1))
        [[ -n ${kind[$name]:-} ]] || problem "$name is in $(basename "$list") but not exported"
        grep -qw -- "$name" "$work"/text/*.txt || problem "no page names $name"
        [[ ${kind[$name]:-} == T ]] || continue
        [[ $name =~ $motif_pages ]] && continue
        if [[ -f man3/$name.3 && $(head -c 4 "man3/$name.3") == .so\  ]]; then
            # Described on a page of its family: a page links it.
            grep -q "^\.BR $name (3)" man3/*.3 || problem "no page links $name (.BR $name (3))"
        fi
        if [[ ! -f man3/$name.3 ]]; then
            problem "function $name has no page of its name"
        elif ! grep -qw -- "$name" "$work/text/$name.txt"; then
            problem "the page man3/$name.3 does not name $name"
        fi
        if command -v man >/dev/null; then
            MANPATH= man -M "$manroot" -w "$name" >/dev/null 2>&1 ||
                problem "man -M $manroot $name finds nothing"
        fi
    done <"$list"
done
echo "checked $names exported names"

# References to Vok pages (.BR NAME (3)) lead to installed pages.
while read -r ref; do
    [[ -f man3/$ref.3 ]] || problem "a page refers to $ref(3), which is not installed"
done < <(sed -n 's/^\.BR \([A-Za-z0-9_]*\) (3).*/\1/p' man3/*.3 | sort -u |
    grep -E '^(Vok|Canvus|AppGetNextTimeOut2)')

if ((failures > 0)); then
    echo "$failures problem(s)" >&2
    exit 1
fi
echo "PASS"
