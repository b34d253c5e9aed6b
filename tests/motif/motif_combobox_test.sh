#!/usr/bin/env bash
# Runs the reference (Motif's combo box) and the subject (Vok's) of one
# program written for Motif's combo box on the same private Xvfb, one after
# the other; both must pass.
#
#   motif_combobox_test.sh REFERENCE SUBJECT
set -euo pipefail
# shellcheck source=../../scripts/lib/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/motif_combobox.XXXXXX")
trap 'vok_stop_xvfb; rm -rf "$work"' EXIT
vok_start_xvfb "$work" || exit 1
export VOK_TEST_DISPLAY=$DISPLAY

status=0
for program in "$@"; do
    echo "=== $(basename "$program") on $DISPLAY"
    "$program" || status=1
done
exit $status
