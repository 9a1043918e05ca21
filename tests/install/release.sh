#!/usr/bin/env bash
# Makes releases of a clone of this tree with a stand-in for make that writes
# a marker in place of each package: a tree with a change not committed is
# refused with one line; a clean one gives release/VERSION/ with the .deb, the
# zip, the MSI, the source archive and a SHA256SUMS naming those four that
# sha256sum verifies; a second release gives the same source archive.
# Usage: release.sh SOURCE WORK (skipped when SOURCE is no git checkout)
set -euo pipefail
source=$1 work=$2

if ! git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "skipped - $source is no git checkout"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work"
tree=$work/tree
git clone --quiet --shared "$source" "$tree"
# The release script under test is the one in the source tree, committed or not.
cp "$source/scripts/release" "$tree/scripts/release"
if [[ -n $(git -C "$tree" status --porcelain) ]]; then
    git -C "$tree" add --all
    git -C "$tree" -c user.name=test -c user.email=test@tarvik.org commit --quiet --message "The release script under test"
fi
version=$(sed -n 's/^project(tarvik VERSION \([0-9.]*\).*/\1/p' "$tree/CMakeLists.txt")

cat >"$work/make" <<'MAKE'
#!/usr/bin/env bash
# Called as: make -C DIR --no-print-directory TARGET
set -euo pipefail
dir=$2 target=$4
version=$(sed -n 's/^project(tarvik VERSION \([0-9.]*\).*/\1/p' "$dir/CMakeLists.txt")
case $target in
    package) mkdir -p "$dir/build" && echo deb >"$dir/build/tarvik_$version-1~deb99_amd64.deb" ;;
    windows) mkdir -p "$dir/build-windows" && echo zip >"$dir/build-windows/tarvik-$version-win64.zip" &&
             echo msi >"$dir/build-windows/tarvik-$version-win64.msi" ;;
    *) echo "no target $target" >&2; exit 2 ;;
esac
MAKE
chmod +x "$work/make"
fail() { echo "not ok - $1"; exit 1; }

touch "$tree/stray"
message=$(MAKE=$work/make "$tree/scripts/release" 2>&1) && fail "a release of a tree with an untracked file went ahead"
[[ "$message" == "tarvik: the tree has changes that are not committed"* && $(grep -c "" <<<"$message") -eq 1 ]] ||
    fail "a release of a tree with an untracked file said: $message"
[[ ! -e "$tree/release" ]] || fail "a refused release left release/ behind"
rm "$tree/stray"

MAKE=$work/make "$tree/scripts/release" >"$work/first.log" 2>&1 || fail "the release failed: $(cat "$work/first.log")"
out=$tree/release/$version
listed=$(cd "$out" && awk '{print $2}' SHA256SUMS | LC_ALL=C sort)
expected=$(printf '%s\n' "tarvik-$version-win64.msi" "tarvik-$version-win64.zip" "tarvik-$version.tar.gz" \
    "tarvik_$version-1~deb99_amd64.deb" | LC_ALL=C sort)
[[ "$listed" == "$expected" ]] || fail "SHA256SUMS names: $listed"
[[ $(cd "$out" && ls | LC_ALL=C sort) == $(printf '%s\n' SHA256SUMS "$expected" | LC_ALL=C sort) ]] ||
    fail "release/$version holds: $(ls "$out")"
(cd "$out" && sha256sum --check --quiet SHA256SUMS) || fail "SHA256SUMS does not verify"
tar -tzf "$out/tarvik-$version.tar.gz" | grep -x "tarvik-$version/CMakeLists.txt" >/dev/null ||
    fail "the source archive holds no tarvik-$version/CMakeLists.txt"
first=$(sha256sum <"$out/tarvik-$version.tar.gz")

# The clock a whole second on (tar's and gzip's times are in seconds): a time of archiving that leaked would show.
sleep 1
MAKE=$work/make "$tree/scripts/release" >"$work/second.log" 2>&1 || fail "the second release failed: $(cat "$work/second.log")"
[[ $(sha256sum <"$out/tarvik-$version.tar.gz") == "$first" ]] || fail "a second release gave another source archive"
echo "ok - release/$version holds the four files and a SHA256SUMS that verifies"
