#!/bin/sh
# The README's preview example as written, from a copy of the repository root whose build/ is
# the build under test: its block of commands runs in one shell with the keys of one envelope
# on standard input, and leaves the capture, the PDF and the PNG pages it promises. The --help
# lines of the README run from the root too. Paths in /tmp are moved into a scratch folder.
#
#   tools/check-readme-examples.sh BUILD
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-readme-examples: $*" >&2; exit 1; }

checkout="$scratch/envelope"
mkdir "$checkout" "$scratch/tmp"
cp -R "$root/README.md" "$root/examples" "$checkout/"
ln -s "$build" "$checkout/build"

# The first code block after the heading of the preview.
awk '/^## Seeing an envelope before it is printed/ { section = 1; next }
     section && /^```/ { if (inside) exit; inside = 1; next }
     inside { print }' "$root/README.md" >"$scratch/block"
[ -s "$scratch/block" ] || fail "README.md lost the preview example"
grep -q 'envelope-preview' "$scratch/block" || fail "the preview example runs no envelope-preview"
sed "s|/tmp/|$scratch/tmp/|g" "$scratch/block" >"$scratch/block.sh"

cd "$checkout"
status=0
printf 'A\rB\rC\rD\rE\ryn' | setsid -w sh -e "$scratch/block.sh" >"$scratch/out.txt" 2>"$scratch/err.txt" || status=$?
[ $status = 0 ] || { cat "$scratch/block"; fail "the preview example ended with status $status: $(cat "$scratch/err.txt")"; }
"$root/tools/expected-job.sh" A B C D E | cmp - "$scratch/tmp/job.prn" || fail "job.prn is not the standard envelope"
[ "$(head -c 5 "$scratch/tmp/job.pdf")" = "%PDF-" ] || fail "no job.pdf"
for png in job.png job-2.png; do
  [ "$(head -c 4 "$scratch/tmp/$png" | tail -c 3)" = PNG ] || fail "no $png"
done
[ ! -e "$scratch/tmp/job-3.png" ] || fail "a third page on Com-10"

# `build/envelope --help` and the like, in the README's text, from the root.
grep -o '`build/[a-z-]* --[a-z]*`' "$root/README.md" | tr -d '`' | sort -u >"$scratch/inline"
[ -s "$scratch/inline" ] || fail "README.md names no --help line"
while IFS= read -r line; do
  # shellcheck disable=SC2086 # the line is a program and one option
  $line >"$scratch/help.txt" </dev/null || fail "$line: status $?"
  [ -s "$scratch/help.txt" ] || fail "$line: nothing on standard output"
done <"$scratch/inline"
echo "README preview example: $(wc -l <"$scratch/block") commands, job.prn $(wc -c <"$scratch/tmp/job.prn") bytes, job.pdf, job.png and job-2.png; $(wc -l <"$scratch/inline") --help/--version lines"
