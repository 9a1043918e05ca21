#!/usr/bin/env bash
# Packs the build as `make package` does, into a folder of its own, twice a
# second apart: both .debs must be the same bytes, hold the files of the
# expected install tree, and lintian must find no error and no warning in
# them (its info and pedantic tags are shown beside).
# Usage: lintian-deb.sh BUILD OUT EXPECTED
set -euo pipefail
build=$1 out=$2 expected=$3

pack() {
    rm -rf "$1"
    if ! log=$(cpack --config "$build/CPackConfig.cmake" -B "$1" 2>&1); then
        printf '%s\n' "$log"
        echo "not ok - cpack could not pack the build (its words above)"
        exit 1
    fi
    debs=("$1"/*.deb)
    if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
        echo "not ok - cpack made no single .deb in $1"
        exit 1
    fi
}
rm -rf "$out"
pack "$out/first"
# The clock a whole second on (ar's, tar's and gzip's times are in seconds): a time of packing that leaked would show.
sleep 1
pack "$out/second"
if ! cmp -s "${debs[0]}" "$out/first/${debs[0]##*/}"; then
    echo "not ok - two packings of one build gave different bytes in ${debs[0]##*/}"
    exit 1
fi
deb=${debs[0]}
carried=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | LC_ALL=C sort)
if ! diff -u "$expected" <(printf '%s\n' "$carried"); then
    echo "not ok - ${deb##*/} holds other files than $expected (- expected, + in the .deb)"
    exit 1
fi
status=0
report=$(lintian --fail-on error,warning --display-info --pedantic "$deb" 2>&1) || status=$?
# lintian warns that it runs as root, as the tests do on a fresh machine.
grep -vx 'running with root privileges is not recommended!' <<<"$report" || true
if [[ $status -ne 0 ]]; then
    echo "not ok - lintian finds errors or warnings in ${deb##*/} (its E: and W: lines above)"
    exit 1
fi
echo "ok - lintian finds no error and no warning in ${deb##*/}"
