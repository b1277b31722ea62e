#!/bin/sh
# Builds the Debian package of a build tree into a scratch folder (as `make package` does into
# the build folder) and checks it: the program, its man page and the documentation in the
# list, dependencies found by dpkg-shlibdeps, and the program from the package's own files
# printing the standard envelope.
#
#   tools/check-package.sh BUILD WITH_PREVIEW(0|1)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
with_preview=${2:-0}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
set -- "$scratch"/envelope_*.deb
[ $# = 1 ] && [ -f "$1" ] || fail "no single envelope_*.deb written"
deb=$1

dpkg-deb -c "$deb" | awk '{ print $NF }' >"$scratch/contents"
wanted="./usr/bin/envelope ./usr/bin/envelope-merge ./usr/share/man/man1/envelope-merge.1.gz ./usr/lib/envelope/envelope-spooling.so ./usr/lib/envelope/envelope-cups.so ./usr/lib/envelope/envelope-ipp.so ./usr/share/man/man1/envelope.1.gz ./usr/share/doc/envelope/ENV.DAT ./usr/share/doc/envelope/README.md"
[ "$with_preview" = 1 ] && wanted="$wanted ./usr/bin/envelope-preview ./usr/share/man/man1/envelope-preview.1.gz"
for file in $wanted; do
  grep -qx "$file" "$scratch/contents" || { cat "$scratch/contents"; fail "$file is not in the package"; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libtinfo6 libcairo2 libcups2 fonts-urw-base35; do
  case "$depends" in
    *"$library "*|*"$library,"*|*"$library") ;;
    *) fail "Depends ($depends) lacks $library" ;;
  esac
done

dpkg-deb -x "$deb" "$scratch/root"
mkdir "$scratch/letters"
cp "$scratch/root/usr/share/doc/envelope/ENV.DAT" "$scratch/letters/"
cd "$scratch/letters"
status=0
printf 'A\rB\rC\rD\rE\ryn' | LPT1="file:$scratch/job.prn" setsid -w "$scratch/root/usr/bin/envelope" >/dev/null 2>&1 || status=$?
[ $status = 0 ] || fail "the packaged program ended with status $status"
"$root/tools/expected-job.sh" A B C D E | cmp - "$scratch/job.prn" || fail "the packaged program's job is not the standard envelope"
status=0
printf 'A\rB\rC\rD\rE\ryn' | LPT1="pdf:$scratch/job.pdf" setsid -w "$scratch/root/usr/bin/envelope" >/dev/null 2>&1 || status=$?
[ $status = 0 ] || fail "the packaged program ended with status $status on a pdf: printer"
[ "$(head -c 5 "$scratch/job.pdf")" = "%PDF-" ] || fail "no PDF from the packaged program's pdf: printer"
echo "$(basename "$deb"): Installed-Size $(dpkg-deb -f "$deb" Installed-Size) KiB, Depends: $depends"
