#!/usr/bin/env bash
# Assembles a small program with avra, as a user of it would, and checks the
# map --labels-only makes of avra's listing: the label lines of the data and
# EEPROM segments, and the data avra prints under a collected statement,
# whatever the columns avra puts before the source text. avra's segment mark
# ("D:000103") holds a colon, so without the option every addressed line of
# those segments is in the map; the listing here has such a line that is no
# label line, to show that the option is what keeps it out.
#
# The memory report of the same listing gives each label the address avra's
# own map (-m) gives it, and the sizes and totals avra's summary supports.
#
# Arguments: QUORVANE_CLI WORK_DIR [EMULATOR]
# EMULATOR (qemu-user) runs the program where it is built for another
# machine; avra is this machine's.
# Skipped (status 77) where avra is not installed.
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

cli=$1 work=$2

if ! command -v avra >/dev/null; then
  echo "SKIP: avra is not installed (Debian package avra)"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
cli=$(runnable "$cli" "${3:-}" "$work")
cd "$work"

# Colons and directive words in comments, a label alone on its line with its
# .byte on the next, a .db with a label and one without in the EEPROM, and a
# code segment with labels and a string holding a colon.
cat >fw.asm <<'EOF'
; A program whose listing shows each kind of line: the colons and
; directive words in these comments (.dseg, .eseg: see below) are no labels.
.device ATmega328P
.equ LED = 5

.dseg
.org 0x0100
count:      .byte 2         ; .cseg here changes nothing: a comment
flags:      .byte 1
; scratch: room for later
scratch:
            .byte 8
tail: .byte 1

.eseg
.org 0x0000
period:     .db 250         ; ticks: 1..255
greeting:   .db "Hi", 0
            .db 7, 8        ; no label: not in the map

.cseg
.org 0x0000
reset:      rjmp main
main:       sbi 0x04, LED   ; .dseg in a comment: still code
loop:       rjmp loop
text:       .db "ab:cd", 0
EOF
avra -l fw.lst -m fw.symbols fw.asm >avra.out 2>&1 ||
  fail "avra failed: $(cat avra.out)"
[ -s fw.lst ] || fail "avra wrote no listing: $(cat avra.out)"

# What avra 1.4.2 prints for those lines, each data line under the statement
# it belongs to: "E:000000 FA" is the data of "period:", while the data of
# the unlabelled .db is left out with it.
printf '%s\r\n' \
  ".DSEG" \
  "D:000100    count:      .byte 2         ; .cseg here changes nothing: a comment" \
  "D:000102    flags:      .byte 1" \
  "          scratch:" \
  "D:00010b    tail: .byte 1" \
  "" \
  ".ESEG" \
  "          period:     .db 250         ; ticks: 1..255" \
  "E:000000 FA" \
  "          greeting:   .db \"Hi\", 0" \
  "E:000001 486900" \
  "" >expected.map

status=0
"$cli" --labels-only --listing fw.lst -o labels.map >out 2>err || status=$?
[ "$status" = 0 ] || fail "exit status $status with --labels-only: $(cat err)"
[ ! -s err ] || fail "stderr with --labels-only: $(cat err)"
if ! cmp -s expected.map labels.map; then
  diff -u expected.map labels.map >&2 || true
  echo "the listing avra wrote:" >&2
  cat fw.lst >&2
  fail "the --labels-only map of avra's listing differs"
fi

# Without the option the segment mark's colon makes the .byte under
# "scratch:" a label line.
status=0
"$cli" --listing fw.lst -o plain.map >out 2>err || status=$?
[ "$status" = 0 ] || fail "exit status $status without --labels-only: $(cat err)"
grep -q $'^D:000103  *\\.byte 8\r$' plain.map ||
  fail "the plain map lacks avra's addressed .byte line: $(cat plain.map)"
# The report, as CSV: every label of the data and EEPROM segments at the
# address avra's map gives it (name, type, hexadecimal, decimal).
status=0
"$cli" --labels-only --memory=report.csv --listing fw.lst -o labels.map \
  >out 2>err || status=$?
[ "$status" = 0 ] || fail "exit status $status with --memory: $(cat err)"
cmp -s expected.map labels.map || fail "--memory changed the map"
printf '%s\n' \
  "segment,name,address,size" \
  ".DSEG,count,256,2" ".DSEG,flags,258,1" ".DSEG,scratch,259,8" \
  ".DSEG,tail,267,1" \
  ".ESEG,period,0,1" ".ESEG,greeting,1,5" >expected.csv
cut -d, -f1-4 report.csv >report4.csv
if ! cmp -s expected.csv report4.csv; then
  diff -u expected.csv report4.csv >&2 || true
  fail "the memory report of avra's listing differs"
fi
tail -n +2 report.csv | while IFS=, read -r segment name address size line; do
  symbol=$(awk -v n="$name" '$1 == n { print $NF }' fw.symbols)
  [ "$symbol" = "$address" ] ||
    fail "$name: the report gives address $address, avra's map ${symbol:-none}"
  sed -n "${line}p" fw.lst | grep -q "$name:" ||
    fail "$name: line $line of the listing does not define it"
done
"$cli" --labels-only --memory --listing fw.lst -o labels.map >out 2>err ||
  fail "--memory alone failed: $(cat err)"
grep -q 'ATmega328P' out || fail "the text report names no part: $(cat out)"
grep -q 'Free: 2036 bytes' out ||
  fail "the text report gives another room for the stack: $(cat out)"
echo "PASS"
