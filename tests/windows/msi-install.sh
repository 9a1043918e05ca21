#!/usr/bin/env bash
# Installs the MSI silently into a fresh scratch Wine prefix, as a school's
# deployment would, checks what it put where, runs the installed program's
# check, replaces it silently by a rebuild of the same version and then by
# the next version's MSI, each leaving one entry, refuses the older one
# back, removes the program, and checks that nothing of it is left. First it
# checks that a prefix set to Windows 10 1803 (build 17134), the last before
# the first the program supports, refuses the install, and then set to
# Windows 7; the install itself goes into a prefix of build 17763 (1809).
# Usage: msi-install.sh WINE-RUN MSI REBUILT-MSI NEXT-VERSION-MSI VENDOR CHECK-COMMAND...
#   VENDOR is the publisher the build names; CHECK-COMMAND is run with the installed tarvik.exe as its last argument
#   and WINEPREFIX set; it must pass.
set -euo pipefail
# shellcheck source=msi-prefix.sh
source "$(dirname "$0")/msi-prefix.sh"

wine_run=$1 msi=$2 rebuilt_msi=$3 next_msi=$4 vendor=$5
shift 5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

names_of "$msi"
product=$(property "$msi" ProductCode) upgrade=$(property "$msi" UpgradeCode) version=$(property "$msi" ProductVersion)
rebuilt_product=$(property "$rebuilt_msi" ProductCode)
next_product=$(property "$next_msi" ProductCode) next_version=$(property "$next_msi" ProductVersion)
[[ $rebuilt_product != "$product" ]] || not_ok "the rebuilt MSI has the same product code $product"
ours=$(registry_pattern "$msi" "$rebuilt_msi" "$next_msi")
msiexec() { "$wine_run" session "$prefix" sh -c '"$TARVIK_WINE" msiexec "$@"' sh "$@"; }
# msiexec /i MSI /qn with a log; the status is in $status.
install() {
    status=0
    msiexec /i "$(windows_path "$1")" /qn /l*v "$(windows_path "$scratch/install.log")" || status=$?
}

# Exactly one Add/Remove Programs entry of the product's name: PRODUCT's, of VERSION.
only_entry() {
    local entries
    entries=$(tarvik_entries)
    [[ $entries -eq 1 && $(uninstall_entry "$1") == *"\"DisplayVersion\"=\"$2\""* ]]
}

# The build a prefix reports, where Windows keeps it (wine-run's prefixes
# report Windows 10's latest).
set_build() {
    "$wine_run" session "$prefix" sh -c '"$TARVIK_WINE" reg add "HKLM\Software\Microsoft\Windows NT\CurrentVersion" /v CurrentBuildNumber /d "$1" /f >/dev/null' sh "$1"
    grep -q "\"CurrentBuildNumber\"=\"$1\"" "$prefix/system.reg" || { echo "msi-install: could not set build $1 in $prefix" >&2; exit 1; }
}

# Wine leaves the message of a failed launch condition out of a silent
# install's log (Windows writes it there): the refusal is read off the exit
# code and the log's failed LaunchConditions action; the message is the MSI's
# own (names_of).
refused() {
    install "$msi"
    if [[ $status -ne 0 ]] && grep -q 'LaunchConditions. Return value 0' "$scratch/install.log" \
       && [[ ! -e "$prefix/drive_c/Program Files/$msi_folder" && $(tarvik_entries) -eq 0 ]]; then
        ok "$1 refuses the install ($status): \"$msi_old_windows\""
    else
        not_ok "on $1 the install ended with $status, $(tarvik_entries) entries"
    fi
}
real_prefix=$prefix prefix=$scratch/older-windows
"$wine_run" init "$prefix"
set_build 17134
refused "Windows 10 1803 (build 17134)"
"$wine_run" session "$prefix" sh -c '"$TARVIK_WINE" winecfg /v win7'
refused "Windows 7"
prefix=$real_prefix

"$wine_run" init "$prefix"
set_build 17763
registry_keys >"$scratch/keys-before"
files >"$scratch/files-before"

install "$msi"
[[ $status -eq 0 ]] && ok "msiexec /i /qn installs on Windows 10 1809 (build 17763)" || not_ok "msiexec /i /qn ended with $status on build 17763"

install_dir="$prefix/drive_c/Program Files/$msi_folder"
for file in tarvik.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libgcc_s_seh-1.dll \
            libwinpthread-1.dll platforms/qwindows.dll imageformats/qgif.dll styles/qwindowsvistastyle.dll \
            licenses/Qt/LGPL-3.0-only.txt licenses/MinGW/gcc-runtime.txt; do
    [[ -f "$install_dir/$file" ]] || not_ok "Program Files\\$msi_folder\\$file is missing"
done
[[ -f "$install_dir/tarvik.exe" ]] && ok "the program and its libraries are in Program Files\\$msi_folder"

uninstall=$(uninstall_entry "$product")
for value in "\"DisplayName\"=\"$msi_product\"" "\"DisplayVersion\"=\"$version\"" "\"Publisher\"=\"$vendor\"" \
             "\"UninstallString\"=str(2):\"MsiExec.exe /X$product\""; do
    if [[ $uninstall == *"$value"* ]]; then ok "Add/Remove Programs: $value"; else not_ok "Add/Remove Programs lacks $value"; fi
done
icon=$(grep -o "\"ProductIcon\"=\"[^\"]*$product[^\"]*\"" "$prefix/system.reg" | sed 's/.*="C:\(.*\)"/\1/; s/\\\\/\//g')
if [[ -n $icon && -f "$prefix/drive_c$icon" ]]; then ok "Add/Remove Programs shows the owl icon"; else not_ok "no product icon registered"; fi
# Per machine on Windows; Wine's installer files the shortcut in the user's menu.
shortcut=$(find "$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu" "$prefix/drive_c/users" -name "$msi_product.lnk" 2>/dev/null | head -n 1)
if [[ -n $shortcut ]] && grep -aq 'tarvik.exe' "$shortcut"; then ok "the Start menu has $msi_product"; else not_ok "no Start menu shortcut to tarvik.exe"; fi

status=0
WINEPREFIX=$prefix "$@" "$install_dir/tarvik.exe" || status=$?
[[ $status -eq 0 ]] && ok "the installed program passes its check" || not_ok "the installed program failed its check ($status)"

# A rebuild of the same version replaces this one, and the next version the
# rebuild: one entry each time. The older one is then refused.
install "$rebuilt_msi"
if [[ $status -eq 0 ]] && only_entry "$rebuilt_product" "$version" && [[ -z $(uninstall_entry "$product") ]]; then
    ok "a rebuilt MSI of $version replaced the first: one Add/Remove Programs entry"
else
    not_ok "after a rebuilt MSI of $version (status $status): $(tarvik_entries) entries named $msi_product"
fi
install "$next_msi"
if [[ $status -eq 0 ]] && only_entry "$next_product" "$next_version" && [[ -z $(uninstall_entry "$rebuilt_product") ]]; then
    ok "version $next_version replaced $version: one Add/Remove Programs entry"
else
    not_ok "after the upgrade to $next_version (status $status): $(tarvik_entries) entries named $msi_product"
fi
install "$msi"
if [[ $status -ne 0 ]] && only_entry "$next_product" "$next_version" \
   && grep -q 'LaunchConditions. Return value 0' "$scratch/install.log"; then
    ok "version $version is refused over $next_version ($status): \"$msi_newer\""
else
    not_ok "version $version over $next_version: status $status, $(tarvik_entries) entries named $msi_product"
fi

status=0
msiexec /x "$(windows_path "$next_msi")" /qn || status=$?
[[ $status -eq 0 ]] && ok "msiexec /x /qn removes" || not_ok "msiexec /x /qn ended with $status"

left=$(comm -13 "$scratch/files-before" <(files))
if [[ -z $left ]]; then ok "removal leaves no file"; else not_ok "removal left files: $(tr '\n' ' ' <<<"$left")"; fi
[[ ! -e $install_dir ]] || not_ok "removal left Program Files\\$msi_folder"
left=$(registry_left "$ours")
if [[ -z $left ]]; then ok "removal leaves no registry key or value of the program"; else not_ok "removal left in the registry: $left"; fi
new_keys=$(comm -13 "$scratch/keys-before" <(registry_keys) | tr '\n' ' ')
[[ -n $new_keys ]] && echo "# Windows Installer's own (empty) containers stay: $new_keys"

[[ $failures -eq 0 ]] || { echo "msi-install: $failures check(s) failed" >&2; exit 1; }
