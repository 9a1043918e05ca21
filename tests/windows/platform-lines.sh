#!/usr/bin/env bash
# The Windows edition where the platform Qt is to start has no plugin: asked
# for one Windows' Qt lacks (-platform; QT_QPA_PLATFORM is read alike, but
# wine-run sets it), or copied out of its folder without platforms\qwindows.dll. Each must end with status 1 and
# one line saying what is wrong and what to do, not in Qt's own box, which
# waits for a click that never comes.
# Usage: platform-lines.sh WINE_RUN FOLDER (the portable folder, unpacked)
set -uo pipefail

wine_run=${1:?usage: platform-lines.sh WINE_RUN FOLDER}
folder=${2:?usage: platform-lines.sh WINE_RUN FOLDER}
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-platform-lines.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The program alone with its libraries, as copied to a desktop without its folders.
mkdir "$work/alone"
cp "$folder"/tarvik.exe "$folder"/*.dll "$work/alone/"

# Each row: what it is called | the program | its arguments | stderr as a
# whole (an extended regular expression; Windows ends a line with CR LF).
rows=(
    "an unknown -platform gets one line|$folder/tarvik.exe|-platform bogus|^tarvik: Qt has no platform 'bogus' \(-platform\); leave it out, or name one of: windows"$'\r\n'"$"
    "the program without its platforms folder gets one line|$work/alone/tarvik.exe||^tarvik: Qt's platform plugin 'windows' is missing; install the program again, with the Qt libraries it came with"$'\r\n'"$"
)
made=$("$wine_run" init "$work/prefix" 2>&1) || { echo "not ok - no Wine prefix: $made"; exit 1; }
failures=0
for row in "${rows[@]}"; do
    IFS='|' read -r name program arguments pattern <<<"$row"
    pattern=${row##*|}
    read -r -a args <<<"$arguments"
    # A box would wait for ever: the time limit stands for it.
    timeout 120 "$wine_run" run "$work/prefix" "$program" "${args[@]}" \
        >"$work/stdout" 2>"$work/stderr" </dev/null
    got=$?
    err=$(cat "$work/stderr"; echo x) err=${err%x}
    problems=()
    [[ $got == 1 ]] || problems+=("it ended with status $got, not 1$([[ $got == 124 ]] && echo ' (still running after 120 s: a box waiting?)')")
    [[ $err =~ $pattern ]] || problems+=("stderr was: $(head -c 300 "$work/stderr" | paste -sd '|')")
    if ((${#problems[@]})); then
        echo "not ok - $name: $(IFS=';'; echo "${problems[*]}")"
        failures=$((failures + 1))
    else
        echo "ok - $name"
    fi
done
[[ $failures -eq 0 ]]
