# Sourced by the consumer test scripts: a fresh work directory ($work, named
# after $1), removed on exit together with any private Xvfb, and fail().
# shellcheck source=../../scripts/lib/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
cleanup() {
    vok_stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
