#!/bin/sh
# The man pages in doc/ pass `mandoc -T lint` without any message (warnings and style alike;
# only a reference to a page not installed on this machine is let through) and groff's
# warnings (`groff -mandoc -ww -z`) when groff is there.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v mandoc >/dev/null 2>&1; then
  echo "check-man-pages: mandoc is not installed (make test installs it)" >&2
  exit 1
fi
status=0
for page in "$root"/doc/*.1; do
  messages=$(mandoc -T lint "$page" 2>&1 | grep -v -e 'referenced manual not found' -e 'mandoc\.db')
  if command -v groff >/dev/null 2>&1; then
    messages="$messages$(groff -mandoc -ww -z "$page" 2>&1)"
  fi
  if [ -n "$messages" ]; then
    echo "$messages"
    status=1
  fi
  # A page that mandoc cannot format at all prints nothing above but fails here.
  mandoc -T utf8 -W error "$page" >/dev/null || status=1
done
[ $status = 0 ] && echo "man pages lint clean: $(cd "$root/doc" && echo *.1)"
exit $status
