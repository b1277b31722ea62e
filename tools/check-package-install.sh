#!/bin/bash
# The real thing, by hand (it changes the system, so it is no part of `make test`): installs
# build/envelope_*.deb with apt-get, checks that `envelope` is on PATH with its man page, runs
# it from a folder holding ENV.DAT with redirected keys (one envelope, then the batch example
# of the man page), removes it with `dpkg -r envelope` and checks that every file it brought is
# gone and that dpkg lists the package no more.
#
#   sudo tools/check-package-install.sh [BUILD]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
fail() { echo "check-package-install: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "needs root (apt-get install, dpkg -r)"
if dpkg-query -W -f='${Status}' envelope 2>/dev/null | grep -q "install ok installed"; then
  fail "a package envelope is installed already; remove it first"
fi
debs=("$build"/envelope_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "no single $build/envelope_*.deb (make package)"
deb=$(cd "$(dirname "${debs[0]}")" && pwd)/$(basename "${debs[0]}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get install failed"; }
echo "installed $(basename "$deb"): $(dpkg-query -W -f='${Installed-Size}' envelope) KiB"
[ "$(command -v envelope)" = /usr/bin/envelope ] || fail "envelope is not /usr/bin/envelope on PATH"
[ "$(man -w envelope)" = /usr/share/man/man1/envelope.1.gz ] || fail "man -w envelope: $(man -w envelope)"
man envelope 2>/dev/null | grep -q "print addressed envelopes" || fail "man envelope does not show the page"

mkdir "$scratch/letters"
cd "$scratch/letters"
cp /usr/share/doc/envelope/ENV.DAT .
printf 'A\rB\rC\rD\rE\ryn' | LPT1="file:$scratch/one.prn" setsid -w envelope >/dev/null
"$root/tools/expected-job.sh" A B C D E | cmp - "$scratch/one.prn" || fail "one envelope: wrong job"
cp /usr/share/doc/envelope/addresses.txt .
sh /usr/share/doc/envelope/keys-from-addresses.sh addresses.txt | LPT1="file:$scratch/batch.prn" setsid -w envelope >log.txt
printf 'A\rB\rC\rD\rE\ryn' | LPT1="pdf:$scratch/one.pdf" setsid -w envelope >/dev/null
[ "$(head -c 5 "$scratch/one.pdf")" = "%PDF-" ] || fail "no PDF from the pdf: printer (its module in /usr/lib/envelope)"
echo "from a folder holding ENV.DAT: one envelope ($(wc -c <"$scratch/one.prn") bytes), the batch of $(grep -c -a "$(printf '\033')E" "$scratch/batch.prn") envelopes"

dpkg-query -L envelope | while read -r path; do [ -d "$path" ] || echo "$path"; done >"$scratch/files"
dpkg -r envelope >"$scratch/remove.log" 2>&1 || { cat "$scratch/remove.log"; fail "dpkg -r failed"; }
left=0
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then echo "left behind: $path"; left=1; fi
done <"$scratch/files"
[ $left = 0 ] || fail "dpkg -r left files"
[ ! -e /usr/share/doc/envelope ] || fail "/usr/share/doc/envelope left behind"
[ ! -e /usr/lib/envelope ] || fail "/usr/lib/envelope left behind"
! command -v envelope >/dev/null || fail "envelope still on PATH"
# No maintainer scripts and no configuration files: nothing keeps the package listed ("rc").
status=$(dpkg-query -W -f='${db:Status-Abbrev}' envelope 2>/dev/null || true)
case "$status" in
  "" | "un"*) ;;
  *) fail "dpkg -r left the package listed as '$status' (dpkg -l)" ;;
esac
echo "dpkg -r envelope removed all $(wc -l <"$scratch/files") files: $(tr '\n' ' ' <"$scratch/files")"
