#!/usr/bin/env bash
# Packs the build as `make package` does, into a folder of its own, twice a
# second apart, and once more from a copy of the tree as a clone made at
# another time holds it (every file a year and a day older, in another
# folder), built afresh with the build's settings: all three .debs must be
# the same bytes, hold the files of the expected install tree, and lintian
# must find no error and no warning in them (its info and pedantic tags are
# shown beside). The copy's build is a fresh clone's: docs/building.md must
# quote the line it ends with.
# A sanitized build is not compared with a copy's: AddressSanitizer names
# each source file by its path in the program, and no package is built so.
# Usage: lintian-deb.sh BUILD OUT EXPECTED SOURCE [sanitized]
set -euo pipefail
build=$1 out=$2 expected=$3 source=$4 sanitized=${5:-}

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

if [[ -n $sanitized ]]; then
    echo "# a sanitized build: its .deb is not compared with a copy's build"
else
    # The copy's build takes the settings that make its program the same: the
    # build type, the compiler's and linker's flags, the maintainer.
    settings=()
    for name in CMAKE_BUILD_TYPE CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS TARVIK_MAINTAINER; do
        settings+=("-D$name=$(sed -n "s/^$name:[A-Z]*=//p" "$build/CMakeCache.txt")")
    done
    copy=$out/later-clone
    "$(dirname "$0")"/copy-tree.sh "$source" "$copy" $(($(date +%s) - 366 * 86400))
    if ! log=$(cmake -S "$copy" -B "$copy/build" -DBUILD_TESTING=OFF "${settings[@]}" 2>&1 &&
               cd "$copy" && CMAKE_BUILD_PARALLEL_LEVEL=4 scripts/cmake-build build 2>&1); then
        printf '%s\n' "$log"
        echo "not ok - the copy of the tree in $copy did not build (above)"
        exit 1
    fi
    # That is the build of `make run` on a fresh clone, whose last line docs/building.md quotes.
    built=$(tail -n 1 <<<"$log")
    if ! grep -qF "\`$built\`" "$source/docs/building.md"; then
        echo "not ok - a fresh build ends with '$built', which docs/building.md does not quote"
        exit 1
    fi
    build=$copy/build
    pack "$out/later-clone-deb"
    if ! cmp "${debs[0]}" "$out/first/${debs[0]##*/}"; then
        echo "not ok - a copy of the tree with other times, built in another folder, gave another ${debs[0]##*/}:" \
             "diffoscope $out/first/${debs[0]##*/} ${debs[0]} shows where they differ"
        exit 1
    fi
    echo "ok - two packings of the build and a build of a copy with other times give the same ${debs[0]##*/}"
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
