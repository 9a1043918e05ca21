#!/usr/bin/env bash
# Installs the build into a scratch root and compares the files there with the
# list an admin's package would carry. Usage: install-tree.sh BUILD STAGE EXPECTED
set -euo pipefail
build=$1 stage=$2 expected=$3

rm -rf "$stage"
# The default component by name: its manifest is install_manifest_Unspecified.txt,
# so install_manifest.txt stays the user's own install's, for make uninstall.
DESTDIR="$stage" cmake --install "$build" --prefix /usr --component Unspecified >/dev/null
actual=$(cd "$stage" && find . \( -type f -o -type l \) | LC_ALL=C sort)
if ! diff -u "$expected" <(printf '%s\n' "$actual"); then
    echo "not ok - the installed tree differs from $expected (- expected, + installed)"
    exit 1
fi
echo "ok - the installed tree is exactly the expected one"
