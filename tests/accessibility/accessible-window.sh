#!/usr/bin/env bash
# Runs accessible-window.py against the program in a session of its own: a
# private X server with openbox, a private D-Bus session with the
# accessibility bus on it, private home and XDG directories, so it may run
# alongside the other tests. Usage: accessible-window.sh PROGRAM
set -euo pipefail

program=${1:?usage: accessible-window.sh PROGRAM}
[[ -x "$program" ]] || { echo "not ok - $program is not an executable"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../window/x-session.sh
source "$here/../window/x-session.sh"
trap cleanup EXIT

start_x_session 1280x800
export HOME="$XS_DIR/home" XDG_DATA_HOME="$XS_DIR/data" XDG_CACHE_HOME="$XS_DIR/cache" TARVIK_LOG_DIR="$XS_DIR"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
# The session bus ends with the script; the script stops the program and the
# accessibility bus on every way out.
status=0
dbus-run-session -- /usr/bin/python3 "$here/accessible-window.py" "$program" || status=$?
if ((status != 0)) && [[ -s "$XS_DIR/program.log" ]]; then
    echo "the program said:"
    sed -n '1,20s/^/    /p' "$XS_DIR/program.log"
fi
exit "$status"
