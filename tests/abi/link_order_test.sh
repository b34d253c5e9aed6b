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
# With VOK_MRM=ON in the environment, the companion for UIL and Mrm as well:
# tests/abi/probe.uil is compiled with the installed Vok.uil (found through
# vok-mrm.pc's uildir, or the package's Vok_UIL_INCLUDE_DIR), and
# tests/abi/mrm_probe.c, linked through vok-mrm.pc or Vok::VokMrm, must
# fetch a combo box and a Canvus from it; tests/abi/mrm_xmcombo_probe.c
# fetches UIL's built-in XmComboBox from tests/abi/xmcombo_probe.uil,
# without and with VokMrmRegisterXmComboBox.  The combo box probe, which uses
# no Mrm, must not have libMrm among its libraries.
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

mrm=${VOK_MRM:-OFF}

# Fails when a program was linked against libMrm or libVokMrm.
no_mrm() {
    local needed
    needed=$(objdump -p "$1" | awk '$1 == "NEEDED" { print $2 }')
    echo "$(basename "$1") needs: $(echo $needed)"
    ! grep -q -E '^lib(Vok)?Mrm\.' <<<"$needed" || fail "$(basename "$1") links libMrm"
}

# Runs the Mrm probe on a UID file.
mrm_probe() {
    echo "--- $(basename "$1") $(basename "$2")"
    local status=0
    "$1" "$2" || status=$?
    ((status == 0)) || fail "$(basename "$1") exited with status $status"
}

# UIL's XmComboBox.  With VokMrmInitialize alone, Mrm creates it through
# the XmCreateComboBox that libMrm is bound to, which the program's lookup
# order decides: under --as-needed the program, which names nothing of
# libVok, does not need libVok itself, libXm comes first and it is Motif's;
# a link without --as-needed (as gcc's sanitizer builds link) keeps -lVok
# before -lXm and it is Vok's.  Once VokMrmRegisterXmComboBox has
# registered Vok's creation function, it is Vok's in either case.
xmcombo_probe() {
    local unregistered=motif expected
    if objdump -p "$1" | awk '$1 == "NEEDED" { print $2 }' | grep -q '^libVok\.so'; then
        unregistered=vok
    fi
    local run
    for run in "alone $unregistered" "register vok"; do
        echo "--- $(basename "$1") $(basename "$2") $run"
        local status=0
        # shellcheck disable=SC2086 # two words
        "$1" "$2" $run || status=$?
        ((status == 0)) || fail "$(basename "$1") $run exited with status $status"
    done
}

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
    [[ " $vok_libs " != *" -lMrm "* ]] || fail "vok.pc names -lMrm: $vok_libs"
    no_mrm "$work/probe_vok_first"

    # The same link line with -lXm moved in front of -lVok.
    xm_first_libs=$(echo " $vok_libs " | sed -e 's/ -lXm / /' -e 's/ -lVok / -lXm -lVok /')
    echo "swapped: $xm_first_libs"
    # shellcheck disable=SC2086
    "$cc" -std=c99 -Wall -Wextra "${extra_cflags[@]}" "$src/tests/abi/class_probe.c" \
        -o "$work/probe_xm_first" $vok_cflags $xm_first_libs
    probe "$work/probe_xm_first" motif

    if [[ $mrm == ON ]]; then
        mrm_cflags=$(pkg-config --cflags vok-mrm)
        mrm_libs=$(pkg-config --libs vok-mrm)
        uildir=$(pkg-config --variable=uildir vok-mrm)
        echo "pkg-config --cflags --libs vok-mrm: $mrm_cflags $mrm_libs; uildir $uildir"
        [[ " $mrm_libs " =~ " -lVokMrm "(.*" ")?"-lMrm "(.*" ")?"-lVok "(.*" ")?"-lXm " ]] ||
            fail "vok-mrm.pc does not name -lVokMrm -lMrm -lVok -lXm in order: $mrm_libs"
        [[ $uildir == "$prefix/"* && -f $uildir/Vok.uil ]] ||
            fail "vok-mrm.pc's uildir holds no Vok.uil below $prefix: $uildir"
        uil -I"$uildir" -o "$work/probe.uid" "$src/tests/abi/probe.uil" ||
            fail "uil did not compile probe.uil with the installed Vok.uil"
        # shellcheck disable=SC2086
        "$cc" -std=c99 -Wall -Wextra "${extra_cflags[@]}" "$src/tests/abi/mrm_probe.c" \
            -o "$work/mrm_probe" $mrm_cflags $mrm_libs
        mrm_probe "$work/mrm_probe" "$work/probe.uid"

        # UIL's own XmComboBox, in a program that names nothing of libVok.
        uil -o "$work/xmcombo_probe.uid" "$src/tests/abi/xmcombo_probe.uil" ||
            fail "uil did not compile xmcombo_probe.uil"
        # shellcheck disable=SC2086
        "$cc" -std=c99 -Wall -Wextra "${extra_cflags[@]}" "$src/tests/abi/mrm_xmcombo_probe.c" \
            -o "$work/mrm_xmcombo_probe" $mrm_cflags $mrm_libs
        xmcombo_probe "$work/mrm_xmcombo_probe" "$work/xmcombo_probe.uid"
    fi
    ;;
cmake)
    flags="${extra_cflags[*]}"
    cmake -S "$src/tests/abi/consumer" -B "$work/consumer" \
        -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$flags" \
        -DCMAKE_PREFIX_PATH="$prefix" -DVOK_EXPECTED_PREFIX="$prefix" -DVOK_MRM="$mrm" \
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/consumer.log" 2>&1 ||
        { cat "$work/consumer.log" >&2; fail "the consumer project did not configure"; }
    cmake --build "$work/consumer" -- VERBOSE=1 >>"$work/consumer.log" 2>&1 ||
        { cat "$work/consumer.log" >&2; fail "the consumer project did not build"; }
    grep -E '\-o class_probe ' "$work/consumer.log" || true
    probe "$work/consumer/class_probe" vok
    no_mrm "$work/consumer/class_probe"
    if [[ $mrm == ON ]]; then
        grep -E '\-o mrm_probe ' "$work/consumer.log" || true
        mrm_probe "$work/consumer/mrm_probe" "$work/consumer/probe.uid"
        xmcombo_probe "$work/consumer/mrm_xmcombo_probe" "$work/consumer/xmcombo_probe.uid"
    fi
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "PASS: $mode"
