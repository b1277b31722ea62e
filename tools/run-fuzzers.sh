#!/bin/sh
# Runs every fuzz target of a fuzz build for the given number of seconds, each from its
# committed seed corpus (fuzz/corpus/NAME, NAME being the target without _fuzz) copied into
# the build, and prints one line of figures per target. A crash, a hang (an input taking
# more than 10 s), a single allocation above 64 MB (inputs are at most a few KB) or a process
# above 1 GB fails the run; the input that did it is kept in BUILD/artifacts/NAME/ and the
# end of the target's log is shown.
#
#   tools/run-fuzzers.sh BUILD SECONDS
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
case "$1" in
  /*) build="$1" ;;
  *) build="$root/$1" ;;
esac
seconds="$2"
status=0
found=0
for target in "$build"/*_fuzz; do
  [ -x "$target" ] || continue
  found=$((found + 1))
  name=$(basename "$target" _fuzz)
  seeds="$root/fuzz/corpus/$name"
  work="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  rm -rf "$artifacts"
  mkdir -p "$work" "$artifacts"
  if [ -d "$seeds" ]; then
    cp "$seeds"/* "$work"/ 2>/dev/null || true
  else
    echo "fuzz $name: no seed corpus in fuzz/corpus/$name" >&2
  fi
  log="$build/$name.log"
  start=$(date +%s)
  if "$target" "$work" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64 \
       -artifact_prefix="$artifacts/" -print_final_stats=1 >"$log" 2>&1; then
    result="ok"
  else
    result="FAILED"
    status=1
  fi
  elapsed=$(($(date +%s) - start))
  runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
  units=$(ls "$work" | wc -l)
  crashes=$(ls "$artifacts" | wc -l)
  echo "fuzz $name: ${runs:-?} executions in ${elapsed}s, corpus $units inputs, $crashes crash inputs, $result"
  if [ "$result" != ok ]; then
    tail -n 40 "$log" >&2
    echo "fuzz $name: log $log, inputs in $artifacts/" >&2
  fi
done
if [ "$found" = 0 ]; then
  echo "no fuzz targets in $build" >&2
  exit 1
fi
exit $status
