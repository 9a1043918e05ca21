#!/usr/bin/env bash
# Runs the commands of the README's "Windows, on thirty machines" as written,
# each through cmd in a fresh Wine prefix whose \\server\share (the path they
# name) holds the MSI: the silent install, the install with a log, the
# removal, the removal by an older build's file once a newer build is
# installed, which must remove nothing, and the script that removes whatever
# build is installed. What this Wine does with the file of a build that a
# rebuild of the same version has replaced is said, not judged: there Wine and
# Windows Installer differ, and the README says so. First it checks that the
# README names the folder and quotes the refusals as the MSI has them.
# Usage: readme-commands.sh WINE-RUN README MSI REBUILT-MSI NEXT-VERSION-MSI
set -euo pipefail
# shellcheck source=msi-prefix.sh
source "$(dirname "$0")/msi-prefix.sh"

wine_run=$1 readme=$2 msi=$3 rebuilt_msi=$4 next_msi=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
names_of "$msi"

# The README's prose, its lines joined: what it tells the admin of the MSI.
told=$(tr -s ' \n' '  ' <"$readme")
folders=$(grep -o 'C:\\Program Files\\[A-Za-z0-9_.-]*' <<<"$told" | sort -u | paste -sd ' ')
if [[ $folders == "C:\\Program Files\\$msi_folder" ]]; then ok "the README names the install folder $folders"
else not_ok "the README names ${folders:-no folder} for the install, but the MSI installs into C:\\Program Files\\$msi_folder"; fi
for message in "$msi_old_windows" "$msi_newer"; do
    if [[ $told == *"\"$message\""* ]]; then ok "the README quotes \"$message\""
    else not_ok "the README does not quote the MSI's \"$message\""; fi
done

# The section's indented blocks, one file each, in order.
awk -v out="$scratch/block-" '
    /^#+ / { on = ($0 == "### Windows, on thirty machines"); inblock = 0; next }
    on && /^    / { if (!inblock) { n++; inblock = 1 } print substr($0, 5) > (out n); next }
    { inblock = 0 }' "$readme"
install_block="" log_block="" remove_block="" script_block=""
# take KIND BLOCK: the section's one command of that kind; a second would go unrun.
take() {
    local name=${1}_block
    [[ -z ${!name} ]] || not_ok "the README has two $1 commands, and this test runs one: $(head -n 1 "$2")"
    printf -v "$name" %s "$2"
}
for block in "$scratch"/block-*; do
    [[ -e $block ]] || break
    case $(head -n 1 "$block") in
        "msiexec /i "*"/l*v"*) take log "$block" ;;
        "msiexec /i "*) take install "$block" ;;
        "msiexec /x "*) take remove "$block" ;;
        "@echo off") take script "$block" ;;
        *) not_ok "the README has a command this test does not run: $(head -n 1 "$block")" ;;
    esac
done
for kind in install log remove script; do
    block=${kind}_block
    [[ -n ${!block} ]] || { not_ok "the README's Windows, on thirty machines has no $kind command"; exit 1; }
done
# The script picks the program out of the installed ones by its name; Wine 8's
# cmd runs what follows `find ... &&` whatever find found, so running the
# script alone would not show a name gone stale.
searched=$(sed -n 's/.*find "\([^"]*\)".*/\1/p' "$script_block")
if [[ $searched == "$msi_product" ]]; then ok "the README's script looks for the MSI's product name \"$msi_product\""
else not_ok "the README's script looks for \"${searched:-nothing}\", but the MSI names the product \"$msi_product\""; fi

# The MSI where the commands look for it: the share Wine maps \\SERVER\SHARE to.
path=$(awk '{ print $3 }' "$install_block")
[[ $path =~ ^\\\\([^\\]+)\\([^\\]+)\\([^\\]+)$ ]] ||
    { not_ok "the README installs from $path, not a \\\\server\\share\\file path"; exit 1; }
server=${BASH_REMATCH[1]} share=${BASH_REMATCH[2]} name=${BASH_REMATCH[3]}
[[ $name == "${msi##*/}" ]] || not_ok "the README names $name, but the build makes ${msi##*/}"
for block in "$log_block" "$remove_block"; do
    [[ $(awk '{ print $3 }' "$block") == "$path" ]] || not_ok "the README's $(head -n 1 "$block") names another file than $path"
done
"$wine_run" init "$prefix"
mkdir -p "$scratch/share" "$prefix/dosdevices/unc/$server"
ln -s "$scratch/share" "$prefix/dosdevices/unc/$server/$share"
cp "$msi" "$scratch/share/$name"
files >"$scratch/files-before"
ours=$(registry_pattern "$msi" "$rebuilt_msi" "$next_msi")

# run_batch FILE: the batch file, with Windows' line ends, run by cmd as an
# administrator would run it; what it printed is in $printed.
run_batch() {
    sed 's/$/\r/' "$1" >"$1.cmd"
    # cmd's own exit code is a step's status cut to a byte (1603 is 67), so
    # a step's batch file echoes it whole instead.
    printed=$("$wine_run" session "$prefix" sh -c '"$TARVIK_WINE" cmd /c "$1"' sh "$(windows_path "$1.cmd")" | tr -d '\r' || true)
}
# step BLOCK: the one command, with the status it ends with in $status.
step() {
    { echo "@echo off"; cat "$1"; echo "echo status %ERRORLEVEL%"; } >"$scratch/step"
    run_batch "$scratch/step"
    status=$(sed -n 's/^status \([0-9-]*\)$/\1/p' <<<"$printed")
}
installed() { [[ -f "$prefix/drive_c/Program Files/$msi_folder/tarvik.exe" && $(tarvik_entries) -eq 1 ]]; }
# Nothing of the program left: no file it put there, no registry line of it.
# The user's temporary folder holds the log asked for and cmd's own files.
nothing_left() {
    local files_left registry
    files_left=$(comm -13 "$scratch/files-before" <(files) | { grep -v -i -E '^\./users/[^/]+/(AppData/Local/)?Temp/' || true; } | tr '\n' ' ')
    registry=$(registry_left "$ours" | tr '\n' ' ')
    if [[ -z $files_left && -z $registry ]]; then ok "$1 leaves nothing: no file, no registry line of it"; else not_ok "$1 left files: ${files_left:-none}; registry: ${registry:-none}"; fi
}
msiexec_z() { "$wine_run" session "$prefix" sh -c '"$TARVIK_WINE" msiexec "$@"' sh /i "$(windows_path "$1")" /qn; }

step "$install_block"
if [[ $status == 0 ]] && installed; then ok "$(cat "$install_block") installs it"; else not_ok "$(cat "$install_block") ended with ${status:-no status}, $(tarvik_entries) entries"; fi
step "$remove_block"
[[ $status == 0 ]] && ok "$(cat "$remove_block") ends with 0" || not_ok "$(cat "$remove_block") ended with ${status:-no status}"
nothing_left "$(cat "$remove_block")"

step "$log_block"
log=$(find "$prefix/drive_c/users" -iname tarvik-install.log -size +0 | head -n 1)
if [[ $status == 0 ]] && installed && [[ -n $log ]]; then ok "$(cat "$log_block") installs it and writes the log"; else not_ok "$(cat "$log_block") ended with ${status:-no status}, $(tarvik_entries) entries, log ${log:-missing}"; fi

# A newer build over it: the first one's file then removes nothing.
msiexec_z "$next_msi"
next_version=$(property "$next_msi" ProductVersion)
[[ -n $(uninstall_entry "$(property "$next_msi" ProductCode)") ]] || not_ok "version $next_version did not install over the first"
step "$remove_block"
if installed && [[ -n $(uninstall_entry "$(property "$next_msi" ProductCode)") ]]; then
    ok "once version $next_version is installed, $(cat "$remove_block") removes nothing (it ends with $status)"
else
    not_ok "once version $next_version is installed, $(cat "$remove_block") ended with $status and left $(tarvik_entries) entries"
fi
cp "$script_block" "$scratch/remove-tarvik"
run_batch "$scratch/remove-tarvik"
if ! installed && [[ $(tarvik_entries) -eq 0 ]]; then ok "the README's script removes version $next_version"; else not_ok "the README's script left $(tarvik_entries) entries"; fi
nothing_left "the README's script"

# Said, not judged: a rebuild of the same version over the first, then the
# first one's file.
msiexec_z "$msi"
msiexec_z "$rebuilt_msi"
step "$remove_block"
echo "# $("$wine_run" where | tail -n 1): once a rebuild of the same version is installed, $(cat "$remove_block") ends with $status and $(installed && echo removes nothing || echo removes the rebuild)"

[[ $failures -eq 0 ]] || { echo "readme-commands: $failures check(s) failed" >&2; exit 1; }
