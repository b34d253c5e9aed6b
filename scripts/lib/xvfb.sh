# Sourced by scripts that need a private X server.
#
#   vok_start_xvfb DIR   starts Xvfb on the first free display number (Xvfb
#                        reports it on the descriptor given with -displayfd
#                        once it accepts connections), exports DISPLAY and
#                        sets vok_xvfb_pid; returns non-zero, with Xvfb's log
#                        on stderr, when the server does not come up.
#   vok_stop_xvfb        stops it (safe to call when none was started).

vok_xvfb_pid=

vok_start_xvfb() {
    local dir=$1 number=
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$dir/display" </dev/null >"$dir/xvfb.log" 2>&1 &
    vok_xvfb_pid=$!
    for _ in $(seq 300); do
        if [[ -s $dir/display ]]; then
            read -r number <"$dir/display" || true
            [[ $number =~ ^[0-9]+$ ]] && break
        fi
        kill -0 "$vok_xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! [[ $number =~ ^[0-9]+$ ]]; then
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=:$number
}

vok_stop_xvfb() {
    if [[ -n $vok_xvfb_pid ]]; then
        kill "$vok_xvfb_pid" 2>/dev/null || true
        wait "$vok_xvfb_pid" 2>/dev/null || true
        vok_xvfb_pid=
    fi
}
