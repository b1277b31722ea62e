#!/bin/sh
# `cmake --install` with DESTDIR into a scratch folder puts exactly the expected files under
# the prefix, and the installed program prints an envelope from a folder holding the installed
# ENV.DAT, with its keys on standard input and LPT1=file:.
#
#   tools/check-install.sh BUILD WITH_PREVIEW(0|1)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
with_preview=${2:-0}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr/local >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; fail "cmake --install failed"; }

{
  echo usr/local/bin/envelope
  echo usr/local/bin/envelope-merge
  echo usr/local/share/man/man1/envelope-merge.1
  echo usr/local/lib/envelope/envelope-spooling.so
  echo usr/local/lib/envelope/envelope-cups.so
  echo usr/local/lib/envelope/envelope-ipp.so
  echo usr/local/lib/envelope/envelope-picture.so
  echo usr/local/share/doc/envelope/ENV.DAT
  echo usr/local/share/doc/envelope/README.md
  echo usr/local/share/doc/envelope/addresses.txt
  echo usr/local/share/doc/envelope/keys-from-addresses.sh
  for paper in c5 com10 dl monarch; do
    echo usr/local/share/doc/envelope/examples/$paper/ENV.DAT
    echo usr/local/share/doc/envelope/examples/$paper/courier/ENV.DAT
  done
  echo usr/local/share/man/man1/envelope.1
  if [ "$with_preview" = 1 ]; then
    echo usr/local/bin/envelope-preview
    echo usr/local/share/man/man1/envelope-preview.1
  fi
} | sort >"$scratch/expected"
(cd "$scratch/root" && find . ! -type d | sed 's|^\./||' | sort) >"$scratch/installed"
diff -u "$scratch/expected" "$scratch/installed" || fail "the installed files differ from the list above"

prefix="$scratch/root/usr/local"
[ -x "$prefix/bin/envelope" ] || fail "bin/envelope is not executable"
[ -x "$prefix/share/doc/envelope/keys-from-addresses.sh" ] || fail "the batch script is not executable"
cmp "$root/examples/ENV.DAT" "$prefix/share/doc/envelope/ENV.DAT" || fail "ENV.DAT is not the standard one"
cmp "$root/doc/envelope.1" "$prefix/share/man/man1/envelope.1" || fail "the man page differs"

mkdir "$scratch/letters"
cp "$prefix/share/doc/envelope/ENV.DAT" "$scratch/letters/"
cd "$scratch/letters"
# setsid: no controlling terminal, so nothing is drawn on the terminal running the tests.
status=0
printf 'A\rB\rC\rD\rE\ryn' | LPT1="file:$scratch/job.prn" setsid -w "$prefix/bin/envelope" >transcript.txt 2>stderr.txt || status=$?
[ $status = 0 ] || fail "the installed program ended with status $status: $(cat stderr.txt)"
"$root/tools/expected-job.sh" A B C D E >"$scratch/expected.prn"
cmp "$scratch/expected.prn" "$scratch/job.prn" || fail "the job is not the standard envelope"
# The spooling printers come from the installed module, found from the program's own folder.
status=0
printf 'A\rB\rC\rD\rE\ryn' | LPT1="pdf:$scratch/job.pdf" setsid -w "$prefix/bin/envelope" >/dev/null 2>stderr.txt || status=$?
[ $status = 0 ] || fail "the installed program ended with status $status on a pdf: printer: $(cat stderr.txt)"
[ "$(head -c 5 "$scratch/job.pdf")" = "%PDF-" ] || fail "no PDF from the installed program's pdf: printer"
# The batch program prints the same envelope from a paragraph on standard input.
status=0
printf 'A\nB\nC\nD\nE\n' | LPT1="file:$scratch/merge.prn" setsid -w "$prefix/bin/envelope-merge" --journal "$scratch/journal" - \
  >/dev/null 2>stderr.txt || status=$?
[ $status = 0 ] || fail "the installed envelope-merge ended with status $status: $(cat stderr.txt)"
cmp "$scratch/expected.prn" "$scratch/merge.prn" || fail "envelope-merge's job is not the standard envelope"
echo "installed $(wc -l <"$scratch/installed") files; the installed program printed the standard envelope ($(wc -c <"$scratch/job.prn") bytes)"
