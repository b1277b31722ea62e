#!/bin/sh
# Starts the program in examples/ (which holds the standard ENV.DAT). Without a printer, the
# job goes to a capture file in the build directory.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/${1:-build}"
capture=""
if [ -z "${LPT1:-}" ] && [ ! -e /dev/lp0 ] && [ ! -e /dev/usb/lp0 ]; then
  capture="$build/last-job.prn"
  rm -f "$capture"
  LPT1="file:$capture"
  export LPT1
fi
cd "$root/examples"
"$build/envelope" || true
if [ -n "$capture" ]; then
  if [ -s "$capture" ]; then
    echo "No printer found: the print job went to $capture ($(wc -c <"$capture") bytes)."
  else
    echo "No printer found: a printed job would have gone to $capture."
  fi
else
  echo "Printer: ${LPT1:-/dev/lp0 or /dev/usb/lp0}"
fi
