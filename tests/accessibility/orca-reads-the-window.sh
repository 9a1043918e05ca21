#!/usr/bin/env bash
# Has Orca read the program in a private X and D-Bus session and prints what it
# says at each step (orca-reads-the-window.py). Not part of `make test`: it
# needs the Debian package orca and takes about half a minute.
# Usage: tests/accessibility/orca-reads-the-window.sh [PROGRAM]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../../build/tarvik}
[[ -x "$program" ]] || { echo "not ok - $program is not an executable"; exit 1; }
command -v orca >/dev/null || { echo "not ok - Orca is missing: scripts/install-packages orca"; exit 1; }
# shellcheck source=../window/x-session.sh
source "$here/../window/x-session.sh"
trap cleanup EXIT

start_x_session 1280x800
export HOME="$XS_DIR/home" XDG_DATA_HOME="$XS_DIR/data" XDG_CACHE_HOME="$XS_DIR/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
dbus-run-session -- /usr/bin/python3 "$here/orca-reads-the-window.py" "$program" 2> >(grep -v -e '^dbus-daemon' -e '^SpiRegistry' >&2)
