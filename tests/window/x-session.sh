# Shared by scripts/memcheck and bench/run: a private X server with openbox on
# it, and the program started on it as a user would. The real-window test and
# the screenshots have their own, in Python (desktop.py).
# Source it, call `trap cleanup EXIT`, then start_x_session.

XS_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
XS_DIR=""
XS_XVFB_PID=""
XS_WM_PID=""
XS_APP_PIDS=()

# Polls a command until it succeeds; false once $1 seconds have passed.
xs_poll() {
    local until=$((SECONDS + $1))
    shift
    while :; do
        "$@" && return 0
        ((SECONDS < until)) || return 1
        sleep 0.1
    done
}

# read succeeds only once Xvfb has written the whole line.
xs_display_known() { local n; read -r n <"$XS_DIR/display" && [[ -n $n ]]; }
xs_wm_running() { [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]; }

# start_x_session WIDTHxHEIGHT: leaves DISPLAY exported and XS_DIR a private
# directory that cleanup removes.
start_x_session() {
    local screen=$1
    XS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-x.XXXXXX")
    : >"$XS_DIR/display"
    # Xvfb picks a free display itself, so parallel runs never collide.
    # -noreset: one that resets when its last client leaves refuses the next
    # one meanwhile (tests/window/desktop.py).
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$XS_DIR/display" \
        >"$XS_DIR/xvfb.log" 2>&1 &
    XS_XVFB_PID=$!
    if ! xs_poll 30 xs_display_known; then
        echo "not ok - Xvfb gave no display within 30 s: $(tail -n 1 "$XS_DIR/xvfb.log")"
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$XS_DIR/display")"

    # A private home keeps the developer's own settings out of the picture
    # and openbox's log and every cache out of theirs; a private runtime dir
    # keeps Qt quiet.
    export HOME="$XS_DIR/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
    export XDG_DATA_HOME="$HOME/.local/share" XDG_STATE_HOME="$HOME/.local/state"
    export XDG_RUNTIME_DIR="$XS_DIR/runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"

    openbox --sm-disable >"$XS_DIR/openbox.log" 2>&1 &
    XS_WM_PID=$!
    if ! xs_poll 30 xs_wm_running; then
        echo "not ok - openbox did not take the screen within 30 s: $(tail -n 1 "$XS_DIR/openbox.log")"
        return 1
    fi
    # openbox names itself before it manages anything; a window it has framed
    # says it is ready (see desktop.py).
    if ! PYTHONPATH="$XS_HERE" /usr/bin/python3 -c 'import sys, desktop; sys.exit(not desktop.XClient(sys.argv[1]).probe_framed(90, lambda: True))' \
        "$DISPLAY" >>"$XS_DIR/openbox.log" 2>&1; then
        echo "not ok - openbox took the screen but framed no window within 90 s: $(tail -n 1 "$XS_DIR/openbox.log")"
        return 1
    fi
}

# start_program PATH: runs it in the background of the calling shell (call it
# directly, not in $(...), so that shell can wait for it); sets XS_APP_PID.
start_program() {
    "$1" >>"$XS_DIR/program.log" 2>&1 &
    XS_APP_PID=$!
    XS_APP_PIDS+=("$XS_APP_PID")
}

xs_find_window() {
    XS_WINDOW=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [[ -n "$XS_WINDOW" && $(xprop -id "$XS_WINDOW" _NET_FRAME_EXTENTS 2>/dev/null) == *=* ]]
}

# wait_for_window TITLE-REGEX [SECONDS]: sets XS_WINDOW to the id of the
# first visible window so named, once the window manager has framed it.
wait_for_window() {
    XS_WINDOW=""
    if ! xs_poll "${2:-30}" xs_find_window "$1"; then
        echo "not ok - no window titled /$1/ appeared within ${2:-30} s; the program said:"
        sed -n '1,40s/^/    /p' "$XS_DIR/program.log"
        return 1
    fi
}

# A child that has ended stays a zombie until waited for, and kill -0 still
# finds it, so look at its state.
xs_gone() {
    local stat
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 0
    stat=${stat##*") "}
    [[ ${stat:0:1} == Z ]]
}

# wait_for_exit PID SECONDS: false if it is still running then; otherwise
# XS_EXIT_CODE holds its exit code.
wait_for_exit() {
    XS_EXIT_CODE=""
    xs_poll "$2" xs_gone "$1" || return 1
    XS_EXIT_CODE=0
    wait "$1" || XS_EXIT_CODE=$?
    local kept=() pid
    for pid in "${XS_APP_PIDS[@]}"; do
        [[ $pid == "$1" ]] || kept+=("$pid")
    done
    XS_APP_PIDS=("${kept[@]}")
}

xs_stop() {
    local pid=$1
    [[ -n "$pid" ]] || return 0
    kill "$pid" 2>/dev/null || true
    # A process that ignores the polite signal would hang the wait below.
    xs_poll 10 xs_gone "$pid" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

cleanup() {
    local pid
    for pid in "${XS_APP_PIDS[@]}"; do
        xs_stop "$pid"
    done
    xs_stop "$XS_WM_PID"
    xs_stop "$XS_XVFB_PID"
    XS_APP_PIDS=()
    XS_WM_PID=""
    XS_XVFB_PID=""
    [[ -n "$XS_DIR" ]] && rm -rf "$XS_DIR"
    XS_DIR=""
}
