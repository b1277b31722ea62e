#!/bin/sh
# Runs every fuzz target for the given number of seconds, each from a copy of its committed
# seed corpus (fuzz/corpus/NAME), and prints one line of figures per target.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/$1"
seconds="$2"
status=0
for target in "$build"/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target" _fuzz)
  work="$build/corpus/$name"
  mkdir -p "$work" "$build/artifacts/$name"
  [ -d "$root/fuzz/corpus/$name" ] && cp -n "$root/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
  log="$build/$name.log"
  if "$target" "$work" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$build/artifacts/$name/" -print_final_stats=1 >"$log" 2>&1; then
    result="ok"
  else
    result="FAILED (see $log)"
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz $name: $runs executions in ${seconds}s, $result"
done
exit $status
