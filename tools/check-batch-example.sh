#!/bin/sh
# The README's batch example as written: its command line, with examples/keys-from-addresses.sh
# turning examples/addresses.txt into keys, makes the program print every address in it, byte
# for byte; files the script must refuse give a message and no keys.
#
#   tools/check-batch-example.sh ENVELOPE_BINARY
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
envelope=$1
script="$root/examples/keys-from-addresses.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-batch-example: $*" >&2; exit 1; }

# The three addresses of examples/addresses.txt in code page 437 (81h u-umlaut, E1h sharp s,
# 82h e-acute, 8Ah e-grave, 90h E-acute); the third has four lines, so a fifth empty one.
"$root/tools/expected-job.sh" \
  'Order Desk' 'Box 42' '7 Main Street' 'Rivertown' 'North Region' \
  "$(printf 'Mrs. Anna M\201ller')" "$(printf 'Lindenstra\341e 5')" "$(printf '80331 M\201nchen')" 'Germany' '' \
  "$(printf 'Caf\202 Rivi\212re')" "$(printf '12 rue des \220coles')" '75005 Paris' '' '' >"$scratch/expected.prn"

# The README's own command line, run on a copy of examples/ with the program under test and
# the job and the log in the scratch folder.
line=$(grep -m 1 '^cd examples && sh keys-from-addresses.sh addresses.txt | ' "$root/README.md") ||
  fail "README.md lost its batch command line"
cp -R "$root/examples" "$scratch/examples"
command=$(printf '%s\n' "$line" | sed -e "s|^cd examples|cd '$scratch/examples'|" \
  -e "s|\.\./build/envelope|'$envelope'|" -e "s|/tmp/envelopes\.prn|'$scratch/jobs.prn'|" \
  -e "s|/tmp/envelopes\.log|'$scratch/log.txt'|")
cd "$scratch"
status=0
setsid -w sh -c "$command" 2>stderr.txt || status=$?
[ $status = 0 ] || fail "the README's command line ended with status $status: $(cat stderr.txt)"
cmp "$scratch/expected.prn" "$scratch/jobs.prn" || fail "the jobs are not the three envelopes of addresses.txt"
resets=$(grep -c -a "$(printf '\033')E" "$scratch/jobs.prn")
[ "$resets" = 3 ] || fail "$resets envelopes printed, 3 expected"

# The same addresses as a Windows editor saves them: a byte order mark and CR LF line ends.
{ printf '\357\273\277'; sed 's/$/\r/' "$root/examples/addresses.txt"; } >windows.txt
sh "$script" "$root/examples/addresses.txt" >keys.expected
sh "$script" windows.txt >keys.windows || fail "windows.txt: refused: $(sh "$script" windows.txt 2>&1)"
cmp keys.expected keys.windows || fail "windows.txt: other keys than addresses.txt"

# A character code page 437 lacks is named by its line, not by a byte offset.
printf 'Order Desk\nBox 42\nPrice 5 \342\202\254\n' >euro-line-3.txt
printf 'Order Desk\n\377\376Box 42\n' >not-utf8-line-2.txt
for bad in euro-line-3.txt:3 not-utf8-line-2.txt:2; do
  sh "$script" "${bad%:*}" >keys.out 2>message.txt && fail "${bad%:*}: accepted"
  grep -q "^keys-from-addresses.sh: $bad: " message.txt || fail "${bad%:*}: the message names no line $bad: $(cat message.txt)"
  [ ! -s keys.out ] || fail "${bad%:*}: keys written"
done

# Files the script refuses: a message on standard error, status 1, no keys at all.
printf '1\n2\n3\n4\n5\n6\n' >six-lines.txt
printf 'Order\tDesk\n' >tab.txt
printf 'Box 42\003\n' >ctrl-c.txt
printf 'Price 5 \342\202\254\n' >euro.txt
printf '\n \n\n' >empty.txt
printf '%0256d\n' 0 >long-line.txt
for bad in six-lines.txt tab.txt ctrl-c.txt euro.txt empty.txt long-line.txt missing.txt; do
  status=0
  sh "$script" "$bad" >keys.out 2>message.txt || status=$?
  [ $status = 1 ] || fail "$bad: status $status, 1 expected"
  [ ! -s keys.out ] || fail "$bad: keys written"
  grep -q "^keys-from-addresses.sh: $bad" message.txt || fail "$bad: no message naming the file: $(cat message.txt)"
done
echo "3 envelopes printed from addresses.txt ($(wc -c <"$scratch/jobs.prn") bytes); the same keys from a BOM and CR LF copy; 9 bad files refused, each by its line"
