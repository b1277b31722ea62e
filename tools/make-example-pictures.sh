#!/bin/sh
# The README's pictures of the example settings: for each envelope paper the program prints the
# standard address with examples/PAPER/ENV.DAT into a capture file, and the build's own
# envelope-preview draws it as doc/envelope-PAPER.png.
# usage: tools/make-example-pictures.sh [BUILD]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for paper in com10 monarch dl c5; do
  mkdir "$scratch/$paper"
  cp "$root/examples/$paper/ENV.DAT" "$scratch/$paper/"
  printf 'Order Desk\rBox 42\r7 Main Street\rRivertown\rNorth Region\ryn' |
    (cd "$scratch/$paper" && LPT1="file:$scratch/$paper.prn" TERM=xterm "$build/envelope" >/dev/null)
  "$build/envelope-preview" --media "$paper" --dpi 60 "$scratch/$paper.prn" "$root/doc/envelope-$paper.png"
  echo "doc/envelope-$paper.png"
done
