#!/bin/bash
# `make run` on a machine without the test and benchmark libraries, checked the hard way: in a
# private mount namespace (nothing outside it sees the change) every installed file of
# googletest, gmock, libvterm and Google Benchmark is covered (their folders by an empty
# folder, their headers, .pc files, CMake files and libraries by an empty file), then a fresh
# clone runs `make run` with the keys of one envelope on standard input. It must print the
# standard envelope into build/last-job.prn without building a test, and build every program,
# so that the README's preview example runs as written. Prints the time of `make run` from the
# fresh clone.
#
#   sudo tools/check-clean-machine.sh [REPOSITORY]   (default: this checkout; root is needed
#                                                    for the mount namespace)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
repo=${1:-$root}
hidden_packages="libgtest-dev libgmock-dev googletest libvterm-dev libvterm0 libbenchmark-dev libbenchmark1debian"

if [ "${ENVELOPE_CLEAN_MACHINE:-}" != inside ]; then
  [ "$(id -u)" = 0 ] || { echo "check-clean-machine: needs root for its mount namespace" >&2; exit 1; }
  ENVELOPE_CLEAN_MACHINE=inside exec unshare --mount --propagation private "$0" "$@"
fi

scratch=$(mktemp -d)
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}"; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "check-clean-machine: $*" >&2; exit 1; }

# Hide the libraries. Folders of their own are covered whole; files in shared folders one by one.
mkdir "$scratch/empty-dir"
: >"$scratch/empty-file"
dirs=()
for package in $hidden_packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || continue
  while IFS= read -r path; do
    case "$path" in /usr/share/doc*|/usr/share/lintian*|/.) continue ;; esac
    for dir in "${dirs[@]+"${dirs[@]}"}"; do
      case "$path" in "$dir"/*) continue 2 ;; esac
    done
    if [ -d "$path" ] && [ -L "$path" ]; then
      continue  # a link to a folder: its target is covered on its own
    elif [ -d "$path" ]; then
      case "$(basename "$path")" in
        *gtest*|*gmock*|GTest|*benchmark*|googletest*)
          mount --bind "$scratch/empty-dir" "$path"; mounted+=("$path"); dirs+=("$path") ;;
      esac
    elif [ -e "$path" ]; then
      mount --bind "$scratch/empty-file" "$path"; mounted+=("$path")
    fi
  done < <(dpkg -L "$package" | sort)
done
echo "covered ${#mounted[@]} paths of: $hidden_packages"

# The hiding bites: nothing of the test libraries can be found or used.
! pkg-config --exists vterm || fail "vterm still found by pkg-config"
! pkg-config --exists benchmark || fail "benchmark still found by pkg-config"
[ ! -e /usr/include/gtest/gtest.h ] || fail "gtest headers still there"
[ ! -e /usr/include/gmock/gmock.h ] || fail "gmock headers still there"
[ ! -s /usr/include/vterm.h ] || fail "vterm.h still there"

git clone -q "$repo" "$scratch/envelope"
cd "$scratch/envelope"
# A configure with the tests must fail here, or the check would prove nothing.
if cmake -S . -B "$scratch/with-tests" -DENVELOPE_TESTS=ON >"$scratch/with-tests.log" 2>&1; then
  fail "the tests configure although their libraries are hidden"
fi

start=$(date +%s.%N)
status=0
printf 'A\rB\rC\rD\rE\ryn' | setsid -w make run >"$scratch/make-run.log" 2>&1 || status=$?
end=$(date +%s.%N)
[ $status = 0 ] || { cat "$scratch/make-run.log"; fail "make run failed with status $status"; }
"$root/tools/expected-job.sh" A B C D E | cmp - build/last-job.prn ||
  { cat "$scratch/make-run.log"; fail "build/last-job.prn is not the standard envelope"; }
[ ! -e build/tests ] || fail "make run configured the tests"
[ -x build/envelope-preview ] || fail "make run built no build/envelope-preview"
"$root/tools/check-readme-examples.sh" build || fail "the README's examples fail after make run"
! grep -q "Entering directory" "$scratch/make-run.log" || fail "make run printed Entering directory lines"
echo "fresh clone of $(git log --oneline -1 | cut -c1-7): make run printed the standard envelope into build/last-job.prn ($(wc -c <build/last-job.prn) bytes) in $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }') s"
echo "its output, last lines:"
tail -n 3 "$scratch/make-run.log"
