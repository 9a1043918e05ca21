#!/usr/bin/env bash
# Runs the program without a display for each row of the table below, as a
# user at a terminal (or a script) would, and judges the exit status, what
# reaches stdout and stderr: asking for help or the version needs no display,
# a mistyped argument gets one line and status 2, a plain start one line
# saying what to do, and so does a desktop that is not there (status 1); a
# scale out of range is set aside in a line; closed pipes end nothing.
# Usage: command-line.sh PROGRAM VERSION
set -uo pipefail

program=${1:?usage: command-line.sh PROGRAM VERSION}
version=${2:?usage: command-line.sh PROGRAM VERSION}
[[ -x "$program" ]] || { echo "not ok - $program is not an executable"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-command-line.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/home" && mkdir "$work/locales"
# The locales the rows name, built here as a machine with them generated has
# them: where a locale is missing, Qt ends up in C and says so on stderr.
for locale in ru_RU de_DE; do
    if ! localedef -i "$locale" -f UTF-8 "$work/locales/$locale.UTF-8" >"$work/localedef.log" 2>&1; then
        echo "not ok - could not build the $locale.UTF-8 locale (is the locales package there? scripts/install-packages test): $(tail -n 1 "$work/localedef.log")"
        exit 1
    fi
done

# Each row: what it is called | the arguments (split at blanks; leading
# NAME=VALUE words are set in the environment instead, over LANG=C.UTF-8) |
# the exit status | stdout as a whole (an extended regular expression) |
# stderr as a whole. No display, no XDG_RUNTIME_DIR, as in a root shell or
# over ssh: nothing but the expected lines may reach the terminal.
no_display="tarvik: no graphical display \\(neither DISPLAY nor WAYLAND_DISPLAY is set\\); [^"$'\n'"]*xvfb-run tarvik"
# A desktop that is not there: a display no server answers at, a Wayland
# socket with nothing behind it, a platform Qt does not have.
no_server="[^"$'\n'"]*; start it from a desktop session, or on a virtual one with: xvfb-run tarvik"$'\n'"$"
mkdir -m 700 "$work/runtime"
set_aside="; it is set aside, and the window opens at the desktop's own scale"$'\n'
rows=(
    "--help prints the usage|--help|0|^Usage: ([^ ]*/)?tarvik \[options\]"$'\n'"Drill in [^"$'\n'"]*"$'\n'".*--version  Displays version information.*|^$"
    "--help in a Russian locale prints the usage in Russian|LANG=ru_RU.UTF-8 --help|0|^Использование: ([^ ]*/)?tarvik \[параметры\]"$'\n'"Тренажёр [^"$'\n'"]*"$'\n'".*Параметры:.*--version  Показать сведения о версии.*|^$"
    "--help follows the messages' locale, not the others|LANG=C.UTF-8 LC_MESSAGES=ru_RU.UTF-8 --help|0|^Использование: ([^ ]*/)?tarvik \[параметры\]"$'\n'".*|^$"
    "--help in another locale prints the usage in English|LANG=de_DE.UTF-8 --help|0|^Usage: ([^ ]*/)?tarvik \[options\]"$'\n'"Drill in .*|^$"
    "-h prints the usage|-h|0|^Usage: ([^ ]*/)?tarvik \[options\]"$'\n'".*|^$"
    "--help-all lists Qt's own options too|--help-all|0|^Usage: ([^ ]*/)?tarvik \[options\]"$'\n'".*--platform.*--reverse.*|^$"
    "--version prints the version|--version|0|^tarvik $version"$'\n'"$|^$"
    "-v prints the version|-v|0|^tarvik $version"$'\n'"$|^$"
    "an unknown long option gets one line|--foo|2|^$|^tarvik: unknown option '--foo'; try 'tarvik --help'\."$'\n'"$"
    "an unknown short option gets one line|-x|2|^$|^tarvik: unknown option '-x'; try 'tarvik --help'\."$'\n'"$"
    "an argument the program takes none of gets one line|lesson.txt|2|^$|^tarvik: unexpected argument 'lesson.txt'; try 'tarvik --help'\."$'\n'"$"
    "Qt's own options are Qt's: no unknown option|-style Fusion -reverse --version|0|^tarvik $version"$'\n'"$|^$"
    "a plain start says how to start it||1|^$|^$no_display"$'\n'"$"
    "a DISPLAY no X server answers at gets one line|DISPLAY=:987|1|^$|^tarvik: no X server answers at the display ':987' \(DISPLAY\)$no_server"
    "a DISPLAY that is no display name gets one line|DISPLAY=garbage|1|^$|^tarvik: no X server answers at the display 'garbage' \(DISPLAY\)$no_server"
    "-display naming no X server gets one line|-display :987|1|^$|^tarvik: no X server answers at the display ':987' \(-display\)$no_server"
    "a Wayland socket with no compositor gets one line|WAYLAND_DISPLAY=wayland-87 XDG_RUNTIME_DIR=$work/runtime|1|^$|^tarvik: no Wayland compositor answers at 'wayland-87' \(WAYLAND_DISPLAY\)$no_server"
    "neither X nor Wayland answering: both in one line|DISPLAY=:987 WAYLAND_DISPLAY=wayland-87 XDG_RUNTIME_DIR=$work/runtime|1|^$|^tarvik: no X server answers at the display ':987' \(DISPLAY\), and no Wayland compositor answers at 'wayland-87' \(WAYLAND_DISPLAY\)$no_server"
    "an unknown QT_QPA_PLATFORM gets one line with the names there are|QT_QPA_PLATFORM=bogus|1|^$|^tarvik: Qt has no platform 'bogus' \(QT_QPA_PLATFORM\); unset it, or name one of: [^"$'\n'"]*offscreen[^"$'\n'"]*xcb"$'\n'"$"
    "an unknown -platform gets one line|-platform bogus|1|^$|^tarvik: Qt has no platform 'bogus' \(-platform\); leave it out, or name one of: [^"$'\n'"]*xcb"$'\n'"$"
    "a platform that fails in its own way gets one line with its reason|QT_QPA_PLATFORM=eglfs|1|^$|^tarvik: Qt could not start its platform 'eglfs' \([^"$'\n'"]+\)$no_server"
    "a scale factor out of range is set aside in a line|QT_SCALE_FACTOR=nan --version|0|^tarvik $version"$'\n'"$|^tarvik: QT_SCALE_FACTOR=nan is not a scale from [^"$'\n'"]*$set_aside$"
    "a font resolution out of range is set aside in a line|QT_FONT_DPI=100000 --version|0|^tarvik $version"$'\n'"$|^tarvik: QT_FONT_DPI=100000 is not a resolution from [^"$'\n'"]*$set_aside$"
)

failures=0
for row in "${rows[@]}"; do
    name=${row%%|*} rest=${row#*|}
    arguments=${rest%%|*} rest=${rest#*|}
    status=${rest%%|*} rest=${rest#*|}
    stdout_pattern=${rest%%|*} stderr_pattern=${rest#*|}
    read -r -a words <<<"$arguments"
    settings=() args=()
    for word in "${words[@]}"; do
        if ((${#args[@]} == 0)) && [[ $word =~ ^[A-Z_]+= ]]; then settings+=("$word"); else args+=("$word"); fi
    done
    env -i PATH="$PATH" HOME="$work/home" LANG=C.UTF-8 TMPDIR="$work" LOCPATH="$work/locales" "${settings[@]}" \
        "$program" "${args[@]}" \
        >"$work/stdout" 2>"$work/stderr" </dev/null
    got=$?
    out=$(cat "$work/stdout"; echo x) out=${out%x}
    err=$(cat "$work/stderr"; echo x) err=${err%x}
    problems=()
    [[ $got == "$status" ]] || problems+=("it ended with status $got, not $status")
    # Bash matches the whole text at once, newlines and all.
    [[ $out =~ $stdout_pattern ]] || problems+=("stdout was: $(head -c 300 "$work/stdout" | paste -sd '|')")
    [[ $err =~ $stderr_pattern ]] || problems+=("stderr was: $(head -c 300 "$work/stderr" | paste -sd '|')")
    if ((${#problems[@]})); then
        echo "not ok - $name: $(IFS=';'; echo "${problems[*]}")"
        failures=$((failures + 1))
    else
        echo "ok - $name"
    fi
done

# A launcher that closed the program's pipes (their reader gone) ends nothing:
# what the program prints is lost, and it ends as it would have.
closed_pipe() { # STREAM STATUS NAME, then the environment and arguments
    local stream=$1 status=$2 name=$3 got
    shift 3
    # A signal's end as the shell reports it (SIGPIPE: 141).
    got=$(python3 -c '
import os, subprocess, sys
read, write = os.pipe()
os.close(read)
code = subprocess.run(sys.argv[2:], stdin=subprocess.DEVNULL, **{sys.argv[1]: write}).returncode
print(128 - code if code < 0 else code)' \
        "$stream" env -i PATH="$PATH" HOME="$work/home" LANG=C.UTF-8 TMPDIR="$work" "$@")
    if [[ $got == "$status" ]]; then
        echo "ok - $name"
    else
        echo "not ok - $name: it ended with status $got, not $status"
        failures=$((failures + 1))
    fi
}
closed_pipe stdout 0 "--version to a closed pipe ends with status 0, not by SIGPIPE" "$program" --version
closed_pipe stderr 1 "a missing desktop's line to a closed pipe ends with status 1, not by SIGPIPE" DISPLAY=:987 "$program"
[[ $failures -eq 0 ]]
