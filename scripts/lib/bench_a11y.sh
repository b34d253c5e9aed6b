#!/usr/bin/env bash
# Runs the accessibility bridge's benchmark workloads (vok_bench --group
# a11y, see bench/a11y_bench.cpp) on an accessibility bus with a listener:
# in the session bus this runs in (under dbus-run-session), the bus of
# at-spi-bus-launcher, then bench/a11y_listener.py (Debian's pyatspi)
# registered for every object, focus and window event, then vok_bench,
# whose second process turns the bridge on.
#
#   dbus-run-session -- bench_a11y.sh VOK_BENCH [VOK_BENCH-ARGS...]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
bench=$1
shift
[[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || { echo "bench_a11y.sh: no session bus" >&2; exit 2; }

dir=$(mktemp -d /tmp/vok-bench-a11y-XXXXXX)
launcher=
listener=
finish() {
    local status=$?
    set +e
    if [[ -n $listener ]]; then
        kill "$listener" 2>/dev/null
        wait "$listener" 2>/dev/null
    fi
    # The launcher leads a process group of its own: its bus and registry go along.
    if [[ -n $launcher ]]; then
        kill -- "-$launcher" 2>/dev/null
        wait "$launcher" 2>/dev/null
    fi
    rm -rf "$dir"
    exit "$status"
}
trap finish EXIT

# No X display yet (vok_bench starts its own server): the bridge finds the
# bus through org.a11y.Bus on the session bus.  Without a display the
# launcher names its bus's socket after the user alone (in XDG_RUNTIME_DIR,
# else ~/.cache): a runtime directory of the run's own keeps runs side by
# side from taking each other's bus.
export XDG_RUNTIME_DIR=$dir/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
env -u DISPLAY setsid /usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 \
    >/dev/null 2>&1 &
launcher=$!
# (Asked without starting anything: a call to org.a11y.Bus itself would
# have the session bus start a launcher of its own.)
owned() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true
}
for _ in $(seq 600); do
    owned && break
    sleep 0.1
done
owned || { echo "bench_a11y.sh: the accessibility bus did not start" >&2; exit 2; }

/usr/bin/python3 "$root/bench/a11y_listener.py" "$dir/heard" >"$dir/listener.out" &
listener=$!
for _ in $(seq 600); do
    grep -q listening "$dir/listener.out" 2>/dev/null && break
    kill -0 "$listener" 2>/dev/null || { echo "bench_a11y.sh: the listener ended" >&2; exit 2; }
    sleep 0.1
done
grep -q listening "$dir/listener.out" || { echo "bench_a11y.sh: the listener did not start" >&2; exit 2; }

status=0
VOK_ACCESSIBILITY=0 VOK_BENCH_LISTENER_COUNT="$dir/heard" "$bench" --group a11y "$@" || status=$?
exit "$status"
