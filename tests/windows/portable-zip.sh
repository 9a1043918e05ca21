#!/usr/bin/env bash
# Unpacks the portable zip as a user would onto a USB stick and checks what
# is in it: the program, the libraries and plugins it loads, their licences,
# nothing else, and every binary stripped.
# Usage: portable-zip.sh ZIP DEST EXPECTED-LIST
set -euo pipefail

zip=$1 dest=$2 expected=$3
rm -rf "$dest"
mkdir -p "$dest"
(cd "$dest" && cmake -E tar xf "$zip")
failures=0
if diff -u "$expected" <(cd "$dest" && find . -type f | sed 's|^\./[^/]*/||' | sort); then
    echo "ok - the zip holds one folder with exactly the files of $(basename "$expected")"
else
    echo "not ok - the zip's files differ from $(basename "$expected") (above)"
    failures=1
fi
while IFS= read -r -d '' binary; do
    if x86_64-w64-mingw32-objdump -h "$binary" | grep -q '\.debug_'; then
        echo "not ok - ${binary#"$dest"/} carries debug sections"
        failures=1
    fi
done < <(find "$dest" \( -name '*.exe' -o -name '*.dll' \) -print0)
[[ $failures -eq 0 ]] && echo "ok - every executable and library in it is stripped"
total=$(du -sk "$dest" | cut -f1)
echo "# unpacked: $((total / 1024)) MiB; zip: $(($(stat -c %s "$zip") / 1024 / 1024)) MiB"
exit "$failures"
