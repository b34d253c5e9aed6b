#!/usr/bin/env bash
# Runs `vok-demo --screenshot FILE` on a private Xvfb and checks that it
# exits 0, prints FILE and leaves a PNG of a plausible window size there.
#
#   demo_screenshot_test.sh VOK_DEMO
set -euo pipefail

demo=$1
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh" "vok-demo"

vok_start_xvfb "$work" || fail "Xvfb did not start"

png=$work/demo.png
out=$("$demo" --screenshot "$png") || fail "vok-demo exited with status $?"
echo "vok-demo printed: $out"
[[ $(tail -n1 <<<"$out") == "$png" ]] || fail "vok-demo did not print the file's path"
[[ -s $png ]] || fail "no file at $png"

# The PNG signature, then the IHDR chunk with width and height (big-endian).
signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
[[ $signature == 89504e470d0a1a0a ]] || fail "not a PNG file (signature $signature)"
read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
echo "screenshot: ${width} x ${height}"
# Three combo boxes side by side, one with a static list below it.
((width >= 300 && width <= 1024 && height >= 100 && height <= 768)) ||
    fail "implausible window size ${width} x ${height}"
echo "PASS"
