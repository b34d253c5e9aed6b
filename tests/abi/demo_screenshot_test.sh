#!/usr/bin/env bash
# Runs `vok-demo --screenshot FILE` on a private Xvfb, in the C locale and
# in C.UTF-8, and checks that it exits 0 without a warning, prints FILE and
# leaves a PNG of a plausible window size there.
#
#   demo_screenshot_test.sh VOK_DEMO
set -euo pipefail

demo=$1
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh" "vok-demo"

vok_start_xvfb "$work" || fail "Xvfb did not start"

# In the C locale and in a UTF-8 one (Debian always has C.UTF-8): the same
# window, with the countries' list dropped down, and not a warning.
for locale in C C.UTF-8; do
    png=$work/demo-$locale.png
    out=$(LC_ALL=$locale "$demo" --screenshot "$png" 2>"$work/stderr-$locale") ||
        fail "vok-demo exited with status $? in the locale $locale"
    echo "vok-demo printed in $locale: $out"
    [[ $(tail -n1 <<<"$out") == "$png" ]] || fail "vok-demo did not print the file's path"
    [[ -s $png ]] || fail "no file at $png"
    if [[ -s $work/stderr-$locale ]]; then
        cat "$work/stderr-$locale" >&2
        fail "vok-demo wrote to standard error in the locale $locale"
    fi

    # The PNG signature, then the IHDR chunk with width and height (big-endian).
    signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
    [[ $signature == 89504e470d0a1a0a ]] || fail "not a PNG file (signature $signature)"
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
    echo "screenshot in $locale: ${width} x ${height}"
    # Four combo boxes side by side, one with a static list below it, one
    # with its list dropped down.
    ((width >= 300 && width <= 1024 && height >= 100 && height <= 768)) ||
        fail "implausible window size ${width} x ${height}"
done
echo "PASS"
