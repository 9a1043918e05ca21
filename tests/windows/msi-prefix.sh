# What an MSI left in a Wine prefix, for the MSI tests (sourced; they set
# prefix to the prefix they look at), and their TAP lines.

failures=0
ok() { echo "ok - $*"; }
not_ok() { echo "not ok - $*"; failures=$((failures + 1)); }

# Add/Remove Programs' entry of a product code, its values a line each.
uninstall_entry() {
    awk -v key="[Software\\\\\\\\Microsoft\\\\\\\\Windows\\\\\\\\CurrentVersion\\\\\\\\Uninstall\\\\\\\\$1]" \
        'index($0, key) == 1 { on = 1; next } /^\[/ { on = 0 } on' "$prefix/system.reg"
}
registry_keys() { cat "$prefix/system.reg" "$prefix/user.reg" | grep -o '^\[[^]]*\]' | sort; }
files() { (cd "$prefix/drive_c" && find . -type f | sort); }
windows_path() { echo "Z:${1//\//\\}"; }
# How many Add/Remove Programs entries have the MSI's product name.
tarvik_entries() {
    awk -v entry="\"DisplayName\"=\"$msi_product\"" '/^\[/ { uninstall = index($0, "\\\\Uninstall\\\\") > 0 }
        uninstall && $0 == entry' "$prefix/system.reg" | wc -l
}

# Windows Installer files a GUID in the registry packed: each group reversed,
# the last two groups byte by byte.
reversed() {
    local text=$1 out="" i
    for ((i = ${#text} - 1; i >= 0; i--)); do out+=${text:i:1}; done
    echo "$out"
}
packed() {
    local hex=${1//[\{\}-]/} out="" i
    out+=$(reversed "${hex:0:8}")$(reversed "${hex:8:4}")$(reversed "${hex:12:4}")
    for ((i = 16; i < 32; i += 2)); do out+=${hex:i+1:1}${hex:i:1}; done
    echo "${out^^}"
}
property() { msiinfo export "$1" Property | awk -v name="$2" -F'\t' '$1 == name { print $2 }' | tr -d '\r'; }
# names_of MSI: what the MSI itself calls the product, its folder in Program
# Files and its two refusals (too old a Windows, a newer version installed),
# so that the checks follow resources/tarvik.wxs.in: $msi_product,
# $msi_folder, $msi_old_windows, $msi_newer.
names_of() {
    msi_product=$(property "$1" ProductName)
    # A long name after its short one, "SHORT|LONG", where they differ.
    msi_folder=$(msiinfo export "$1" Directory | tr -d '\r' | awk -F'\t' '$1 == "INSTALLDIR" { sub(/.*\|/, "", $3); print $3 }')
    msi_old_windows=$(refusal "$1" WINDOWSBUILD)
    msi_newer=$(refusal "$1" NEWERVERSIONFOUND)
    local what
    for what in msi_product msi_folder msi_old_windows msi_newer; do
        [[ -n ${!what} ]] || { echo "msi-prefix: $1 has no ${what#msi_}" >&2; exit 1; }
    done
}
# The message of the MSI's launch condition on PROPERTY.
refusal() { msiinfo export "$1" LaunchCondition | tr -d '\r' | awk -F'\t' -v on="$2" 'NR > 3 && index($1, on) { print $2 }'; }
# registry_pattern MSI...: what of these MSIs' products the registry may hold,
# as an extended regular expression: the program's name, the upgrade code and
# each product code, plain and packed.
registry_pattern() {
    local msi code pattern upgrade
    upgrade=$(property "$1" UpgradeCode)
    pattern="tarvik|${upgrade//[\{\}]/}|$(packed "$upgrade")"
    for msi in "$@"; do
        code=$(property "$msi" ProductCode)
        pattern+="|${code//[\{\}]/}|$(packed "$code")"
    done
    echo "$pattern"
}
# registry_left PATTERN: the prefix's registry lines that match it.
registry_left() { cat "$prefix/system.reg" "$prefix/user.reg" | grep -i -E "$1" || true; }
