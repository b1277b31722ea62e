#!/bin/sh
# Removes what `make install` puts under PREFIX (and DESTDIR, when set) for this build tree:
# the list is what `cmake --install` writes into a scratch folder with the same prefix, so it
# is exactly the install's own, whatever was installed since. Then the program's own folders
# (lib/envelope, share/doc/envelope and the folders in them), when empty; shared folders such as
# bin/ stay.
#
#   DESTDIR=... tools/uninstall.sh BUILD PREFIX
set -eu
build=$1
prefix=$2
destdir=${DESTDIR:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

DESTDIR="$scratch/stage" cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; echo "uninstall: cmake --install into a scratch folder failed" >&2; exit 1; }
cd "$scratch/stage"
removed=0
find . ! -type d | sort >"$scratch/files"
while IFS= read -r path; do
  target="$destdir/${path#./}"
  if [ -e "$target" ] || [ -L "$target" ]; then
    rm -f -- "$target"
    echo "removed $target"
    removed=$((removed + 1))
  fi
done <"$scratch/files"
# The program's own folders and the folders inside them (share/doc/envelope/examples/...),
# deepest first, each when empty.
find . -depth -type d \( -name envelope -o -path '*/envelope/*' \) | while IFS= read -r path; do
  target="$destdir/${path#./}"
  [ -d "$target" ] && rmdir -- "$target" 2>/dev/null && echo "removed $target/" || true
done
echo "uninstall: $removed of $(wc -l <"$scratch/files") installed files removed from ${destdir}$prefix"
