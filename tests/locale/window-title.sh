#!/usr/bin/env bash
# Starts the program on a private X display in each locale of the table below,
# and once as a root shell starts it (no XDG_RUNTIME_DIR), and reads back the
# legacy WM_NAME title, the one that older window lists, pagers and tools
# read: it must be the program's title, in whatever text type Xlib chose, and
# the program must write nothing to stderr.
# Usage: window-title.sh PROGRAM
set -euo pipefail

program=${1:?usage: window-title.sh PROGRAM}
[[ -x "$program" ]] || { echo "not ok - $program is not an executable"; exit 1; }
title=$(/usr/bin/python3 "$(dirname "$0")/../window/layout.py" title) || { echo "not ok - no window title to expect"; exit 1; }

# On a display, home and session bus of its own (tests/window/desktop.py), as
# a desktop gives: without a bus libdbus would autolaunch one wherever
# dbus-x11 is installed. Its directory holds what this writes.
desktop=$(dirname "$0")/../window/desktop.py
[[ -n ${TARVIK_DESKTOP:-} ]] || exec "$desktop" session --bus --home -- "$0" "$program"
work=$TARVIK_DESKTOP
app_pid=""
trap '[[ -z $app_pid ]] || { kill "$app_pid"; wait "$app_pid"; } 2>/dev/null || true' EXIT

# A legacy 8-bit Russian locale, built here so that none need be installed.
mkdir "$work/locales"
if ! localedef -i ru_RU -f KOI8-R "$work/locales/ru_RU.KOI8-R" >"$work/localedef.log" 2>&1; then
    echo "not ok - could not build the ru_RU.KOI8-R locale (is the locales package there? scripts/install-packages test): $(tail -n 1 "$work/localedef.log")"
    exit 1
fi

# Each row: what it is called | the locale variables the program gets (every
# other LANG, LC_ and LANGUAGE variable is unset), or any other it needs.
rows=(
    "no locale set|"
    "LANG=C|LANG=C"
    "LC_ALL=POSIX|LC_ALL=POSIX"
    "LANG=C.UTF-8|LANG=C.UTF-8"
    "LC_ALL=ru_RU.KOI8-R|LOCPATH=$work/locales LC_ALL=ru_RU.KOI8-R"
    "no XDG_RUNTIME_DIR, as from a root shell|LANG=C.UTF-8 XDG_RUNTIME_DIR= TMPDIR=$work"
)

start_program() {
    env -i PATH="$PATH" HOME="$HOME" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" DISPLAY="$DISPLAY" \
        DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" "${locale_vars[@]}" "$program" >"$work/stdout" 2>"$work/stderr" &
    app_pid=$!
    # Once the window is shown or the program has ended.
    window=$("$desktop" wait-window --class --pid "$app_pid" --seconds 30 tarvik 2>/dev/null) || window=""
}

failures=0
for row in "${rows[@]}"; do
    name=${row%%|*}
    read -r -a locale_vars <<<"${row#*|}"
    start_program
    if [[ -z $window ]]; then
        what="no window appeared within 30 s"
        kill -0 "$app_pid" 2>/dev/null || what="the program ended without a window"
        echo "not ok - with $name $what; the program said: $(head -n 3 "$work/stderr" | paste -sd ' ')"
        failures=$((failures + 1))
    else
        # xprop turns any text type into UTF-8 text in a UTF-8 locale.
        line=$(LC_ALL=C.UTF-8 xprop -id "$window" WM_NAME)
        type=${line#WM_NAME(} type=${type%%)*}
        if [[ ${line#*= } == "\"$title\"" ]]; then
            echo "ok - with $name the WM_NAME title reads \"$title\" ($type)"
        else
            echo "not ok - with $name the WM_NAME title is $line, not \"$title\""
            failures=$((failures + 1))
        fi
    fi
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    if [[ -s $work/stderr ]]; then
        echo "not ok - with $name the program wrote to stderr: $(head -n 3 "$work/stderr" | paste -sd ' ')"
        failures=$((failures + 1))
    fi
done
[[ $failures -eq 0 ]]
