#!/usr/bin/env bash
# Builds the Windows edition again from a copy of the tree as a clone made
# at another time holds it (every file a year and a day older, in another
# folder), with the build's toolchain and Qt, and packs it: its zip and MSI
# must be the same bytes as the build's own.
# Usage: packages-from-a-later-clone.sh BUILD OUT SOURCE ZIP MSI
set -euo pipefail
build=$1 out=$2 source=$3 zip=$4 msi=$5

settings=()
for name in CMAKE_BUILD_TYPE CMAKE_TOOLCHAIN_FILE CMAKE_PREFIX_PATH QT_HOST_PATH; do
    settings+=("-D$name=$(sed -n "s/^$name:[A-Z]*=//p" "$build/CMakeCache.txt")")
done
copy=$out/later-clone
"$source"/tests/install/copy-tree.sh "$source" "$copy" $(($(date +%s) - 366 * 86400))
if ! log=$(cmake -S "$copy" -B "$copy/build-windows" -G Ninja -DBUILD_TESTING=OFF "${settings[@]}" 2>&1 &&
           cmake --build "$copy/build-windows" --parallel 4 --target windows-packages 2>&1); then
    printf '%s\n' "$log"
    echo "not ok - the copy of the tree in $copy did not build (above)"
    exit 1
fi
failures=0
for package in "$zip" "$msi"; do
    if cmp "$package" "$copy/build-windows/${package##*/}"; then
        echo "ok - a copy of the tree with other times, built in another folder, gives the same ${package##*/}"
    else
        echo "not ok - a copy of the tree with other times, built in another folder, gave another ${package##*/}:" \
             "diffoscope $package $copy/build-windows/${package##*/} shows where they differ"
        failures=1
    fi
done
exit "$failures"
