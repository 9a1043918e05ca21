#!/usr/bin/env bash
# Installs the build into a scratch root beside a file of someone else's, then
# uninstalls it twice as make uninstall does: the first time every installed
# file goes and is named, the second time each is named as already gone, and
# the other file stays both times. Usage: uninstall.sh BUILD ROOT UNINSTALL
set -euo pipefail
build=$1 root=$2 uninstall=$3

rm -rf "$root" "$root.manifest"
mkdir -p "$root/usr/bin"
echo other >"$root/usr/bin/other"
DESTDIR="$root" cmake --install "$build" --prefix /usr --component Unspecified >/dev/null
cp "$build/install_manifest_Unspecified.txt" "$root.manifest"
installed=$(grep -c "" "$root.manifest")

fail() { echo "not ok - $1"; exit 1; }
first=$(DESTDIR="$root" "$uninstall" "$root.manifest") || fail "the first uninstall failed: $first"
left=$(cd "$root" && find . \( -type f -o -type l \))
[[ "$left" == ./usr/bin/other ]] || fail "after the uninstall the root holds: $left"
[[ $(grep -c '^removed /' <<<"$first") -eq $installed ]] || fail "the uninstall named not all $installed files: $first"
second=$(DESTDIR="$root" "$uninstall" "$root.manifest") || fail "the second uninstall failed: $second"
[[ $(grep -c '^already gone: /' <<<"$second") -eq $installed ]] || fail "the second uninstall said: $second"
message=$("$uninstall" "$root.missing" 2>&1) && fail "an uninstall without a manifest succeeded"
[[ "$message" == "tarvik: $root.missing is missing"* && $(wc -l <<<"$message") -eq 1 ]] ||
    fail "an uninstall without a manifest said: $message"
echo "ok - make uninstall removed the $installed installed files and nothing else"
