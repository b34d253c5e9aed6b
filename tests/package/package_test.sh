#!/usr/bin/env bash
# The Debian packages as a user gets them: built by scripts/package (or taken
# from DIR), unpacked with `dpkg -x` into a temporary root, and used from
# there.
#
#   package_test.sh [--debs DIR]
#
#   - the files are where Debian wants them: the libraries in the multiarch
#     directory, the man pages' aliases as links that resolve, the demo's
#     application defaults in /etc/X11/app-defaults;
#   - pkg-config: tests/abi/class_probe.c built with the C compiler and
#     tests/package/consumer.cpp with the C++ compiler, each with
#     `pkg-config --cflags --libs vok` alone, run against the root's
#     libraries; tests/abi/mrm_probe.c with vok-mrm and a UIL module compiled
#     with the root's Vok.uil;
#   - the accessibility bridge: tests/abi/a11y_probe.c built with vok-a11y
#     loads the root's libVokA11y, and the root's libVok, asked for
#     accessibility (VOK_ACCESSIBILITY=1), loads the root's bridge from beside
#     itself (tests/bridge/loader_probe.cpp, built with vok);
#   - CMake: the consumer project tests/abi/consumer finds the root's package
#     with find_package(Vok COMPONENTS VokMrm VokA11y), builds and runs;
#   - the demo, with no XFILESEARCHPATH, reads its application defaults from
#     /etc/X11/app-defaults: the root's file is put there in a private mount
#     namespace (so this part needs root), and a changed copy changes the
#     window it draws.
#
# Runs as a step of .ci/run: building the packages takes longer than a test
# of the ctest suite should.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
src=$(cd "$here/../.." && pwd)

debs=
while [[ $# -gt 0 ]]; do
    case $1 in
    --debs) [[ $# -ge 2 ]] || { echo "usage: $0 [--debs DIR]" >&2; exit 2; }; debs=$2; shift ;;
    *) echo "usage: $0 [--debs DIR]" >&2; exit 2 ;;
    esac
    shift
done

# shellcheck source=../abi/common.sh
source "$src/tests/abi/common.sh" "vok-package"

if [[ -z $debs ]]; then
    debs=$work/debs
    bash "$src/scripts/package" --out "$debs" || fail "scripts/package failed"
fi
debs=$(cd "$debs" && pwd)

root=$work/root
mkdir "$root"
for deb in "$debs"/*.deb; do
    [[ $deb == *-dbgsym_* ]] && continue
    echo "--- dpkg -x $(basename "$deb")"
    dpkg -x "$deb" "$root"
done

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=$root/usr/lib/$multiarch

# --- The files.
for file in "$libdir/libVok.so.1" "$libdir/libVokMrm.so.1" "$libdir/libVok.so" \
    "$libdir/libVokMrm.so" "$libdir/pkgconfig/vok.pc" "$libdir/pkgconfig/vok-mrm.pc" \
    "$libdir/libVokA11y.so.1" "$libdir/libVokA11y.so" "$libdir/pkgconfig/vok-a11y.pc" \
    "$root/usr/include/Vok/VokA11y.h" "$root/usr/share/man/man3/VokA11yInitialize.3.gz" \
    "$libdir/cmake/Vok/VokConfig.cmake" "$root/usr/include/Vok/ComboBox.h" \
    "$root/usr/include/Vok/ComboBoxP.h" "$root/usr/include/uil/Vok.uil" \
    "$root/usr/bin/vok-demo" "$root/etc/X11/app-defaults/VokDemo" \
    "$root/usr/share/man/man1/vok-demo.1.gz" "$root/usr/share/man/man3/VokComboBox.3.gz"; do
    [[ -e $file ]] || fail "the packages hold no ${file#"$root"}"
done
for lib in libVok libVokMrm libVokA11y; do
    soname=$(objdump -p "$libdir/$lib.so.1" | awk '$1 == "SONAME" { print $2 }')
    [[ $soname == $lib.so.1 ]] || fail "$lib's SONAME is $soname"
done
# man finds a function's page through its alias, a link to the page
# describing it.
page=$(man -M "$root/usr/share/man" -w VokComboBoxAddItem) || fail "man finds no VokComboBoxAddItem"
[[ -f $(readlink -f "$page") ]] || fail "VokComboBoxAddItem's page $page leads nowhere"
man -M "$root/usr/share/man" VokComboBoxAddItem 2>/dev/null | grep -q VokComboBoxAddItem ||
    fail "man VokComboBoxAddItem shows no text naming it"
echo "files: in place"

export LD_LIBRARY_PATH=$libdir
vok_start_xvfb "$work" || fail "Xvfb did not start"

# Fails unless the program's libVok comes from the root.
from_root() {
    local lib
    lib=$(ldd "$1" | awk '$1 == "libVok.so.1" { print $3 }')
    [[ $lib == "$libdir/"* ]] || fail "$(basename "$1") loads libVok from '${lib}', not from the root"
}

run() { # run PROGRAM ARG...
    echo "--- $(basename "$1") ${*:2}"
    local status=0
    "$@" || status=$?
    ((status == 0)) || fail "$(basename "$1") exited with status $status"
}

# --- pkg-config: the root's .pc files, their paths moved into the root.
export PKG_CONFIG_PATH=$libdir/pkgconfig PKG_CONFIG_SYSROOT_DIR=$root
cflags=$(pkg-config --cflags vok)
libs=$(pkg-config --libs vok)
echo "pkg-config --cflags --libs vok: $cflags $libs"
[[ $cflags == *"-I$root/usr/include"* ]] || fail "vok.pc gives no include directory in the root: $cflags"
# shellcheck disable=SC2086 # the flags are meant to split into words
cc -std=c99 -Wall -Wextra -Werror "$src/tests/abi/class_probe.c" -o "$work/class_probe" \
    $cflags $libs || fail "class_probe.c does not build with pkg-config --cflags --libs vok"
from_root "$work/class_probe"
run "$work/class_probe" vok
# shellcheck disable=SC2086
c++ -std=c++17 -Wall -Wextra -Werror "$here/consumer.cpp" -o "$work/consumer" $cflags $libs ||
    fail "consumer.cpp does not build with pkg-config --cflags --libs vok"
from_root "$work/consumer"
run "$work/consumer"

mrm_cflags=$(pkg-config --cflags vok-mrm)
mrm_libs=$(pkg-config --libs vok-mrm)
uildir=$(pkg-config --variable=uildir vok-mrm)
[[ $uildir == "$root/"* ]] || uildir=$root$uildir
[[ -f $uildir/Vok.uil ]] || fail "vok-mrm.pc's uildir $uildir holds no Vok.uil"
uil -I"$uildir" -o "$work/probe.uid" "$src/tests/abi/probe.uil" ||
    fail "uil does not compile probe.uil with the root's Vok.uil"
# shellcheck disable=SC2086
cc -std=c99 -Wall -Wextra "$src/tests/abi/mrm_probe.c" -o "$work/mrm_probe" \
    $mrm_cflags $mrm_libs || fail "mrm_probe.c does not build with pkg-config vok-mrm"
run "$work/mrm_probe" "$work/probe.uid"
# The accessibility bridge: linked through vok-a11y.pc, and loaded by libVok.
a11y_cflags=$(pkg-config --cflags vok-a11y)
a11y_libs=$(pkg-config --libs vok-a11y)
echo "pkg-config --cflags --libs vok-a11y: $a11y_cflags $a11y_libs"
# shellcheck disable=SC2086
cc -std=c99 -Wall -Wextra "$src/tests/abi/a11y_probe.c" -o "$work/a11y_probe" \
    $a11y_cflags $a11y_libs -ldl || fail "a11y_probe.c does not build with pkg-config vok-a11y"
echo "--- a11y_probe"
loaded=$("$work/a11y_probe") || fail "a11y_probe failed"
[[ $loaded == "libVokA11y $libdir/libVokA11y.so.1" ]] ||
    fail "a11y_probe has libVokA11y from elsewhere: $loaded"
# shellcheck disable=SC2086
c++ -std=c++17 -Wall -Wextra "$src/tests/bridge/loader_probe.cpp" -o "$work/loader_probe" \
    $cflags $libs || fail "loader_probe.cpp does not build with pkg-config vok"
from_root "$work/loader_probe"
# Asked for accessibility, with no bus to find (nothing is started).
echo "--- loader_probe, VOK_ACCESSIBILITY=1"
probe=$(env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR -u AT_SPI_BUS_ADDRESS -u NO_AT_BRIDGE \
    VOK_ACCESSIBILITY=1 LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" \
    "$work/loader_probe" "$DISPLAY" 1 1 combo) || fail "loader_probe failed"
grep -qx "loaded 1" <<<"$probe" || fail "the packaged libVok did not load a bridge: $probe"
grep -q "file=$libdir/libVokA11y.so.1 .*dynamically loaded by $libdir/libVok.so.1" "$work"/ld.* ||
    fail "the packaged libVok did not load the packaged bridge from beside itself"
echo "the bridge: the packaged libVok loads the packaged libVokA11y"
unset PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR

# --- CMake: find_package(Vok) in the root.
cmake -S "$src/tests/abi/consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$root/usr" \
    -DVOK_EXPECTED_PREFIX="$root" -DVOK_MRM=ON -DVOK_A11Y=ON -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
    >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; fail "the consumer project did not configure"; }
cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1 ||
    { cat "$work/cmake.log" >&2; fail "the consumer project did not build"; }
from_root "$work/cmake/class_probe"
run "$work/cmake/class_probe" vok
run "$work/cmake/mrm_probe" "$work/cmake/probe.uid"
[[ $("$work/cmake/a11y_probe") == "libVokA11y $libdir/libVokA11y.so.1" ]] ||
    fail "the CMake consumer's a11y_probe has libVokA11y from elsewhere"

# --- The demo and /etc/X11/app-defaults.
if [[ $(id -u) -ne 0 ]]; then
    echo "SKIPPED: the demo's application defaults (putting a file into /etc/X11/app-defaults" \
        "in a private mount namespace needs root)"
else
    # shot DIR PNG: the demo with DIR mounted over /etc/X11/app-defaults.
    shot() {
        env -u XFILESEARCHPATH -u XUSERFILESEARCHPATH -u XAPPLRESDIR \
            unshare --mount --propagation private \
            sh -c 'mount --bind "$1" /etc/X11/app-defaults && exec "$2" --screenshot "$3"' \
            shot "$1" "$root/usr/bin/vok-demo" "$2" >/dev/null ||
            fail "vok-demo with $1 as /etc/X11/app-defaults failed"
        [[ -s $2 ]] || fail "vok-demo wrote no screenshot $2"
    }
    mkdir "$work/changed" "$work/none"
    sed -e 's/^\*size\.items:.*/*size.items: Tiny,Huge/' \
        -e 's/^\*size\.labelString:.*/*size.labelString: Breadth of the thing:/' \
        "$root/etc/X11/app-defaults/VokDemo" >"$work/changed/VokDemo"
    cmp -s "$root/etc/X11/app-defaults/VokDemo" "$work/changed/VokDemo" &&
        fail "the packaged VokDemo sets no *size.items nor *size.labelString to change"
    shot "$root/etc/X11/app-defaults" "$work/packaged.png"
    shot "$work/none" "$work/fallback.png"
    shot "$work/changed" "$work/changed.png"
    cmp -s "$work/packaged.png" "$work/fallback.png" ||
        fail "the window drawn with the packaged VokDemo differs from the fallback resources' one"
    cmp -s "$work/packaged.png" "$work/changed.png" &&
        fail "a changed /etc/X11/app-defaults/VokDemo changed nothing: the demo does not read it"
    echo "vok-demo: reads /etc/X11/app-defaults/VokDemo"
fi
echo "PASS"
