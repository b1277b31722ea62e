#!/bin/sh
# `make uninstall`'s script removes exactly what `cmake --install` put under the same PREFIX and
# DESTDIR: every installed file and the program's own folders, nothing else (files of other
# programs in the same folders stay), and nothing under another prefix.
#
#   tools/check-uninstall.sh BUILD
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-uninstall: $*" >&2; exit 1; }
dest="$scratch/root"

# Files of other programs beside the installed ones.
mkdir -p "$dest/opt/tools/bin" "$dest/opt/tools/share/doc/other" "$dest/opt/tools/share/man/man1"
echo other >"$dest/opt/tools/bin/other"
echo other >"$dest/opt/tools/share/doc/other/README"
echo other >"$dest/opt/tools/share/man/man1/other.1"
(cd "$dest" && find . ! -type d | sort) >"$scratch/others"

DESTDIR="$dest" cmake --install "$build" --prefix /opt/tools >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; fail "cmake --install failed"; }
installed=$(cd "$dest" && find . ! -type d | wc -l)
[ "$installed" -gt "$(wc -l <"$scratch/others")" ] || fail "nothing installed"

# Another prefix: nothing of this install is touched.
DESTDIR="$dest" "$root/tools/uninstall.sh" "$build" /opt/elsewhere >"$scratch/wrong.log" 2>&1 ||
  { cat "$scratch/wrong.log"; fail "uninstall with another prefix failed"; }
[ "$(cd "$dest" && find . ! -type d | wc -l)" = "$installed" ] || fail "another prefix's uninstall removed files"

DESTDIR="$dest" "$root/tools/uninstall.sh" "$build" /opt/tools >"$scratch/uninstall.log" 2>&1 ||
  { cat "$scratch/uninstall.log"; fail "uninstall failed"; }
(cd "$dest" && find . ! -type d | sort) >"$scratch/left"
diff -u "$scratch/others" "$scratch/left" || fail "the files left are not exactly the other programs' files"
[ -z "$(cd "$dest" && find . -type d -name envelope)" ] || fail "a folder of the program is left: $(cd "$dest" && find . -type d -name envelope)"
[ -d "$dest/opt/tools/bin" ] && [ -d "$dest/opt/tools/share/man/man1" ] || fail "a shared folder was removed"

# A second run finds nothing to remove and succeeds.
DESTDIR="$dest" "$root/tools/uninstall.sh" "$build" /opt/tools >"$scratch/again.log" 2>&1 || fail "a second uninstall failed"
echo "uninstall removed all $((installed - $(wc -l <"$scratch/others"))) installed files and the program's folders; other files stay"
