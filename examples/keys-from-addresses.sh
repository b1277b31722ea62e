#!/bin/sh
# Turns a file of addresses into the keys that print them all with envelope, for its standard
# input:
#
#   sh keys-from-addresses.sh addresses.txt | envelope
#
# The file (UTF-8 or ASCII, with or without a byte order mark, lines ended by LF or CR LF) holds
# one address per paragraph: up to five lines, paragraphs
# separated by blank lines; an address of fewer lines gets empty lines at its end. Each line is
# typed as it stands, converted to code page 437, and ended with CR (13); "Y" answers
# "OK to Print Y/N" after the fifth line, "Y" at " Another Envelope Y/N " starts each further
# envelope and "N" ends the run after the last one.
#
# The file's text is only ever typed, never acted on: a line holding a control character
# (a tab included), a character code page 437 lacks, more than 255 characters or an address of
# more than five lines stops the script with a message and no keys at all.
set -eu
file=${1:--}
name=$(basename "$0")
if [ "$file" != - ] && [ ! -r "$file" ]; then
  echo "$name: $file: cannot be read" >&2
  exit 1
fi
scratch=$(mktemp)
trap 'rm -f "$scratch"' EXIT
# The byte order mark that Windows editors put at the start of a UTF-8 file is no character.
bom=$(printf '\357\273\277')
if [ "$file" = - ]; then
  LC_ALL=C sed "1s/^$bom//" >"$scratch"
else
  LC_ALL=C sed "1s/^$bom//" <"$file" >"$scratch"
fi
text=$(iconv -f UTF-8 -t CP437 <"$scratch" 2>/dev/null) || {
  # iconv names only a byte offset: find the line it stopped at.
  number=0
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    printf '%s\n' "$line" | iconv -f UTF-8 -t CP437 >/dev/null 2>&1 || break
  done <"$scratch"
  echo "$name: $file:$number: a character that code page 437 lacks, or bytes that are not UTF-8" >&2
  exit 1
}
printf '%s\n' "$text" | LC_ALL=C awk -v name="$name" -v file="$file" '
  function fail(why) {
    printf "%s: %s:%d: %s\n", name, file, NR, why > "/dev/stderr"
    failed = 1
    exit 1
  }
  function address(  i) {
    if (envelopes++) keys = keys "Y"
    for (i = 1; i <= 5; i++) keys = keys (i <= lines ? line[i] : "") "\r"
    keys = keys "Y"
    lines = 0
  }
  { sub(/\r$/, "") }
  /^[ ]*$/ { if (lines) address(); next }
  /[\001-\037]/ { fail("a control character (a tab included) in the address") }
  length($0) > 255 { fail("a line of more than 255 characters") }
  { if (++lines > 5) fail("an address of more than five lines"); line[lines] = $0 }
  END {
    if (failed) exit 1
    if (lines) address()
    if (!envelopes) { printf "%s: %s: no address\n", name, file > "/dev/stderr"; exit 1 }
    printf "%sN", keys
  }'
