#!/bin/bash
# Runs the test suite of a build directory and prints CTest's output as it comes, except that
# the summary line ("100% tests passed, ...") is held back and printed last, after the total
# time and the list of failed tests. The exit status is CTest's.
#
#   tools/run-tests.sh BUILD [JOBS [CTEST-ARGUMENTS...]]   (-L unit: the unit tests alone)
set -uo pipefail
cd "$1" || exit 1
ctest --output-on-failure -j "${2:-2}" "${@:3}" 2>&1 | awk '
  /^[0-9]+% tests passed, / { summary = $0; drop_blank = 1; next }
  drop_blank && $0 == "" { drop_blank = 0; next }
  { drop_blank = 0; print; fflush() }
  END { if (summary != "") print "\n" summary }'
