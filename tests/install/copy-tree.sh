#!/usr/bin/env bash
# Copies the tree as a clone made at another time would hold it: the files
# git tracks and those it would add (as they are now, committed or not; in a
# source archive, everything but build and release folders), every one with
# the time TIME (seconds since 1970), into a fresh DEST.
# Usage: copy-tree.sh SOURCE DEST TIME
set -euo pipefail
source=$1 dest=$2 time=$3

rm -rf "$dest"
mkdir -p "$dest"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source" ls-files -z --cached --others --exclude-standard
else
    (cd "$source" && find . -type f \( -path './build*' -o -path './release/*' \) -prune -o -type f -print0)
fi | (cd "$source" && while IFS= read -r -d '' file; do
    # A tracked file deleted and not yet committed is not in the tree.
    [[ -e $file || -L $file ]] && cp --parents --no-dereference "$file" "$dest/"
done)
find "$dest" -exec touch --no-dereference --date=@"$time" {} +
