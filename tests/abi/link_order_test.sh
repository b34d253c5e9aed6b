#!/usr/bin/env bash
# Links tests/abi/class_probe.c against an install of the build tree the way
# an application would, runs it on a private Xvfb and checks which combo box
# XmCreateComboBox makes.
#
#   link_order_test.sh pkg-config|cmake BUILD_DIR SOURCE_DIR LIBDIR CC [CFLAG...]
#
# pkg-config: the probe is linked with `pkg-config --cflags --libs vok`,
#   which must name -lVok before -lXm and so give a Vok combo box; then the
#   same probe linked with -lXm moved before -lVok must give Motif's, which
#   shows that the order is what decides.
# cmake: a consumer project (tests/abi/consumer) finds the install with
#   find_package(Vok) and links Vok::Vok; its probe must give a Vok combo box.
#
# Everything lives in a fresh temporary directory, removed on exit with the
# Xvfb, so that parallel runs do not meet.
set -euo pipefail

mode=$1 build=$2 src=$3 libdir=$4 cc=$5
shift 5
extra_cflags=("$@")

# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh" "vok-abi-$mode"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
export LD_LIBRARY_PATH=$prefix/$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
vok_start_xvfb "$work" || fail "Xvfb did not start"

# Runs a probe and checks what XmCreateComboBox made.
probe() {
    local exe=$1 expected=$2
    echo "--- $(basename "$exe") (expects $expected)"
    local status=0
    "$exe" "$expected" || status=$?
    ((status == 0)) || fail "$(basename "$exe") exited with status $status"
}

case $mode in
pkg-config)
    export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
    vok_cflags=$(pkg-config --cflags vok)
    vok_libs=$(pkg-config --libs vok)
    echo "pkg-config --cflags --libs vok: $vok_cflags $vok_libs"
    [[ " $vok_libs " =~ " -lVok "(.*" ")?"-lXm " ]] ||
        fail "pkg-config does not name -lVok before -lXm: $vok_libs"
    [[ $vok_cflags == *"-I$prefix/"* ]] || fail "vok.pc does not point into $prefix: $vok_cflags"

    # shellcheck disable=SC2086 # the flags are meant to split into words
    "$cc" -std=c99 -Wall -Wextra "${extra_cflags[@]}" "$src/tests/abi/class_probe.c" \
        -o "$work/probe_vok_first" $vok_cflags $vok_libs
    probe "$work/probe_vok_first" vok

    # The same link line with -lXm moved in front of -lVok.
    xm_first_libs=$(echo " $vok_libs " | sed -e 's/ -lXm / /' -e 's/ -lVok / -lXm -lVok /')
    echo "swapped: $xm_first_libs"
    # shellcheck disable=SC2086
    "$cc" -std=c99 -Wall -Wextra "${extra_cflags[@]}" "$src/tests/abi/class_probe.c" \
        -o "$work/probe_xm_first" $vok_cflags $xm_first_libs
    probe "$work/probe_xm_first" motif
    ;;
cmake)
    flags="${extra_cflags[*]}"
    cmake -S "$src/tests/abi/consumer" -B "$work/consumer" \
        -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$flags" \
        -DCMAKE_PREFIX_PATH="$prefix" -DVOK_EXPECTED_PREFIX="$prefix" \
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/consumer.log" 2>&1 ||
        { cat "$work/consumer.log" >&2; fail "the consumer project did not configure"; }
    cmake --build "$work/consumer" -- VERBOSE=1 >>"$work/consumer.log" 2>&1 ||
        { cat "$work/consumer.log" >&2; fail "the consumer project did not build"; }
    grep -E '\-o class_probe ' "$work/consumer.log" || true
    probe "$work/consumer/class_probe" vok
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "PASS: $mode"
