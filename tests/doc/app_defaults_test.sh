#!/usr/bin/env bash
# The demo's application defaults, examples/VokDemo: vok-demo finds the
# file by its class name through XFILESEARCHPATH, as scripts/demo has it
# do; the window it draws then is the one of its fallback resources (the
# file and the fallback agree); and the file does take effect: a copy with
# other items and another label text for the combo box "size", set on the
# combo box by its name, draws another window.
#
#   app_defaults_test.sh VOK_DEMO EXAMPLES_DIR
set -euo pipefail

demo=$1 examples=$(realpath "$2")
# shellcheck source=../abi/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../abi/common.sh" "app-defaults"

vok_start_xvfb "$work" || fail "Xvfb did not start"

shot() { # shot SEARCH_PATH PNG
    XFILESEARCHPATH=$1 "$demo" --screenshot "$2" >/dev/null || fail "vok-demo exited with status $?"
    [[ -s $2 ]] || fail "no screenshot at $2"
}

[[ -f $examples/VokDemo ]] || fail "no file $examples/VokDemo"
shot "$examples/%N" "$work/file.png"
shot "$work/nowhere/%N" "$work/fallback.png"
cmp -s "$work/file.png" "$work/fallback.png" ||
    fail "the window drawn with examples/VokDemo differs from the one of the fallback resources"

mkdir "$work/changed"
sed -e 's/^\*size\.items:.*/*size.items: Tiny,Huge/' \
    -e 's/^\*size\.labelString:.*/*size.labelString: Breadth of the thing:/' \
    "$examples/VokDemo" >"$work/changed/VokDemo"
grep -q '^\*size\.items: Tiny,Huge$' "$work/changed/VokDemo" || fail "examples/VokDemo sets no *size.items"
shot "$work/changed/%N" "$work/changed.png"
cmp -s "$work/file.png" "$work/changed.png" &&
    fail "other items and label text in the application defaults changed nothing"
echo "PASS"
