#!/bin/sh
# The Debian package of a build tree (built into a scratch folder, as `make package` builds it)
# passes lintian without an error or a warning, and is finished as Debian's policy asks:
# compressed manual pages, a machine-readable copyright, changelog.Debian.gz, no maintainer
# scripts.
#
#   tools/check-lintian.sh BUILD
set -eu
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-lintian: $*" >&2; exit 1; }
command -v lintian >/dev/null 2>&1 || fail "lintian is not installed (make test installs it)"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
set -- "$scratch"/envelope_*.deb
[ $# = 1 ] && [ -f "$1" ] || fail "no single envelope_*.deb written"
deb=$1

# Every tag lintian shows, informational ones too, in the log; errors and warnings fail.
status=0
lintian --pedantic --info --display-level ">=info" --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$scratch/lintian.log" | grep -E '^[EW]: ' && fail "lintian reports the errors and warnings above"
[ "$status" = 0 ] || { cat "$scratch/lintian.log"; fail "lintian fails the package"; }

dpkg-deb -c "$deb" | awk '{ print $NF }' >"$scratch/contents"
for file in ./usr/share/doc/envelope/copyright ./usr/share/doc/envelope/changelog.Debian.gz \
  ./usr/share/man/man1/envelope.1.gz; do
  grep -qx "$file" "$scratch/contents" || fail "$file is not in the package"
done
! grep -E '^\./usr/share/man/.*[0-9]$' "$scratch/contents" || fail "an uncompressed manual page"
dpkg-deb -e "$deb" "$scratch/control"
for script in preinst postinst prerm postrm triggers; do
  [ ! -e "$scratch/control/$script" ] || fail "the package has a $script: $(cat "$scratch/control/$script")"
done
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/envelope/copyright | head -1 |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' || fail "copyright is not machine-readable"
echo "$(basename "$deb"): lintian clean (--pedantic: $(grep -c '^[IP]: ' "$scratch/lintian.log" || true) informational tags, no error, no warning)"
