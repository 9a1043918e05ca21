#!/usr/bin/env bash
# Runs the program without a display for each row of the table below, as a
# user at a terminal (or a script) would, and judges the exit status, what
# reaches stdout and stderr: asking for help or the version needs no display,
# a mistyped argument gets one line and status 2, a plain start one line
# saying what to do.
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
)

failures=0
for row in "${rows[@]}"; do
    name=${row%%|*} rest=${row#*|}
    arguments=${rest%%|*} rest=${rest#*|}
    status=${rest%%|*} rest=${rest#*|}
    stdout_pattern=${rest%%|*} stderr_pattern=${rest#*|}
    read -r -a args <<<"$arguments"
    settings=()
    while ((${#args[@]})) && [[ ${args[0]} =~ ^[A-Z_]+= ]]; do settings+=("${args[0]}"); args=("${args[@]:1}"); done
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
[[ $failures -eq 0 ]]
