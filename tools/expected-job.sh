#!/bin/sh
# Prints the bytes the program sends for envelopes with the standard ENV.DAT (PROPORTIONAL,
# 12 empty lines, left margin 40): one job per group of five arguments, each argument one
# address line, as code page 437 bytes.
#
#   tools/expected-job.sh 'Order Desk' 'Box 42' '7 Main Street' Rivertown 'North Region' ...
set -eu
while [ $# -ge 5 ]; do
  printf '\033(s1P\r\n\033(s4101T\r\n\033&l1O\r\n'
  printf '\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n'
  printf '\033&a 40 L\r\n'
  printf '%s\r\n' "$1" "$2" "$3" "$4" "$5"
  printf '\033&l0H\r\n\033E\r\n'
  shift 5
done
if [ $# -ne 0 ]; then
  echo "expected-job.sh: address lines come in groups of five" >&2
  exit 2
fi
