#!/bin/sh
# Writes avr/avr_parts_table.inc, the AVR parts the memory report
# knows, from the device headers of Debian's avr-libc package:
#
#   tools/generate_avr_parts.sh [OUTPUT]    (make avr-parts installs what it
#                                            needs and runs it)
#
# Needs the packages avr-libc and cpp, with POSIX sh, awk and sort.
#
# The part names are those avr/io.h selects a device header by: each
# __AVR_<NAME>__ it tests, spelt as avr-libc spells it (ATtiny2313A). The
# fallback it tests last, __AVR_DEV_LIB_NAME__, is no part but a compiler's
# way to reach a header io.h does not list.
#
# The figures are not read from the device headers' text: many of them come
# through other macros (RAMEND as RAMSTART + RAMSIZE - 1, an xmega's RAMSTART
# as INTERNAL_SRAM_START), some are set only where another header left them
# unset, and io.h includes more than the device header. Instead avr/io.h goes
# through the C preprocessor once per part, with that part's macro defined,
# as a program built for it would see it; the preprocessor expands RAMSTART,
# RAMEND and E2END to plain arithmetic, which the shell evaluates. The
# preprocessor is the machine's own cpp rather than avr-gcc -mmcu=PART:
# Debian's gcc-avr does not know every part that avr-libc has a header for
# (21 of 257 when this was written), and for every part both know, the two
# expand these macros alike (checked then too). __ASSEMBLER__ is defined,
# as for an assembler source, so that no C declaration needs a C library.
#
# Two conventions of avr-libc turn into sizes of 0: a part without SRAM
# has RAMEND at 0x1F, the last register, below its RAMSTART, and a part
# without EEPROM has E2END 0. Where a header also gives a size (RAMSIZE,
# INTERNAL_SRAM_SIZE, E2SIZE, EEPROM_SIZE), it must agree with the one
# computed, or the script stops: such a header is not what this expects.
set -eu
LC_ALL=C
export LC_ALL

root=$(cd "$(dirname "$0")/.." && pwd)
output=${1:-$root/avr/avr_parts_table.inc}
include=/usr/lib/avr/include

fail() {
  echo "generate_avr_parts: $*" >&2
  exit 1
}

[ -r "$include/avr/io.h" ] ||
  fail "$include/avr/io.h not found; install the avr-libc package"
command -v cpp >/dev/null || fail "cpp not found; install the cpp package"
package_version=$(dpkg-query -W -f='${Version}' avr-libc) ||
  fail "the avr-libc package is not installed"
# The version without Debian's epoch and revision, as avr-libc's own
# releases (and Atmel's, after the +) name it.
upstream_version=$(echo "$package_version" | sed 's/^[0-9]*://; s/-[^-]*$//')

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Reached through io.h, as a program names it; every name that a part's
# header may give a figure by, the sizes included for the check.
macros="RAMSTART INTERNAL_SRAM_START RAMEND INTERNAL_SRAM_END E2END EEPROM_END"
macros="$macros RAMSIZE INTERNAL_SRAM_SIZE E2SIZE EEPROM_SIZE"
{
  echo '#include <avr/io.h>'
  for macro in $macros; do echo "quorvane_$macro $macro"; done
} >"$work/probe.S"

parts=$(grep -o 'defined *(\{0,1\} *__AVR_[A-Za-z0-9_]*__' "$include/avr/io.h" |
  sed 's/.*__AVR_\(.*\)__$/\1/' | grep -vx 'DEV_LIB_NAME' | sort -u)
[ -n "$parts" ] || fail "no part names found in $include/avr/io.h"

# Each macro's expansion for the part in hand, as expansion_<MACRO>; the
# name itself where the part's headers leave it undefined.
read_expansions() {
  for macro in $macros; do eval "expansion_$macro=\$macro"; done
  while read -r label expansion; do
    for macro in $macros; do
      if [ "$label" = "quorvane_$macro" ]; then
        eval "expansion_$macro=\$expansion"
      fi
    done
  done <"$work/expanded"
}

# Sets `number` to the value of the macro named, or to nothing where it is
# undefined. Expansions are plain C arithmetic, which the shell does alike;
# anything else stops the script, a name the preprocessor could not resolve
# above all (a letter that starts a word, where a number starts with a
# digit), since the shell would take it for a variable, worth 0.
evaluate() {
  eval "expansion=\$expansion_$1"
  number=
  [ "$expansion" = "$1" ] && return 0
  case $expansion in
    '' | *[!0-9A-Fa-fxX'()+*/ -']* | [A-Za-z]* | *[!0-9A-Za-z][A-Za-z]*)
      fail "$part: $1 is '$expansion'" ;;
  esac
  # The text itself, not the variable's name: dash takes a variable's value
  # in arithmetic only when it is a plain number.
  # shellcheck disable=SC2004
  number=$(($expansion))
}

# Sets `number` to the value of the first macro named that the part's
# headers define.
evaluate_first() {
  for macro in "$@"; do
    evaluate "$macro"
    [ -z "$number" ] || return 0
  done
  fail "$part: none of $* is defined"
}

# A size the header gives must be the one computed from the addresses.
check_size() {
  evaluate "$1"
  [ -z "$number" ] || [ "$number" -eq "$2" ] ||
    fail "$part: $1 is $number, but the addresses give $2"
}

for part in $parts; do
  cpp -nostdinc -P -I"$include" -D__ASSEMBLER__ -D"__AVR_${part}__" \
    "$work/probe.S" >"$work/expanded" 2>"$work/errors" ||
    fail "$part: cpp failed: $(cat "$work/errors")"
  [ ! -s "$work/errors" ] || fail "$part: $(cat "$work/errors")"
  read_expansions
  evaluate_first RAMSTART INTERNAL_SRAM_START
  sram_start=$number
  evaluate_first RAMEND INTERNAL_SRAM_END
  sram_end=$number
  evaluate_first E2END EEPROM_END
  eeprom_end=$number
  sram_size=0
  if [ "$sram_end" -ge "$sram_start" ]; then
    sram_size=$((sram_end - sram_start + 1))
    check_size RAMSIZE "$sram_size"
    check_size INTERNAL_SRAM_SIZE "$sram_size"
  fi
  eeprom_size=0
  if [ "$eeprom_end" -gt 0 ]; then
    eeprom_size=$((eeprom_end + 1))
    check_size E2SIZE "$eeprom_size"
    check_size EEPROM_SIZE "$eeprom_size"
  fi
  echo "$part $sram_start $sram_size $eeprom_size"
done >"$work/parts"
awk '{ print tolower($1), $0 }' "$work/parts" >"$work/rows"

# FindAvrPart searches by the name in lower case, so two names may not
# differ only in case.
twins=$(cut -d' ' -f1 "$work/rows" | sort | uniq -d)
[ -z "$twins" ] || fail "names that differ only in letter case: $twins"

{
  cat <<EOF
// The AVR parts and their memories, as the device headers of Debian's
// package avr-libc $package_version give them (avr-libc is under
// a modified BSD license). Made by tools/generate_avr_parts.sh (make
// avr-parts): do not edit by hand, run that again.
//
// {name, first SRAM address, SRAM bytes, EEPROM bytes}, sorted by the name
// in lower case, the order FindAvrPart's binary search needs.
#define QUORVANE_AVR_PARTS_SOURCE "avr-libc $upstream_version"
EOF
  sort -k1,1 "$work/rows" |
    awk '{ printf "{\"%s\", 0x%X, %d, %d},\n", $2, $3, $4, $5 }'
} >"$work/table"
mv "$work/table" "$output"
echo "generate_avr_parts: $(wc -l <"$work/rows") parts written to $output"
