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
# RAMEND, E2END and FLASHEND to plain arithmetic, which the shell evaluates.
# The preprocessor is the machine's own cpp rather than avr-gcc -mmcu=PART,
# so that no cross compiler is needed: for each of the 257 parts, Debian's
# gcc-avr 1:5.4.0+Atmel3.6.2-3 expands every macro read here, the vectors'
# included, as cpp does (checked when this was written). __ASSEMBLER__ is
# defined, as for an assembler source, so that no C declaration needs a C
# library.
#
# Two conventions of avr-libc turn into sizes of 0: a part without SRAM
# has RAMEND at 0x1F, the last register, below its RAMSTART, and a part
# without EEPROM has E2END 0. Where a header also gives a size (RAMSIZE,
# INTERNAL_SRAM_SIZE, E2SIZE, EEPROM_SIZE, PROGMEM_SIZE), it must agree with
# the one computed, or the script stops: such a header is not what this
# expects.
#
# The flash size is FLASHEND + 1. Five radio parts (ATA5702M322, ATA5782,
# ATA5831, ATA8210, ATA8510) have their flash from FLASHSTART 0x8000, ROM
# below it; for them that is where program memory ends, not the flash's size.
#
# The interrupt vectors take two runs of the preprocessor. The first, with
# -dD, lists the macros the headers define, in their order, to find the
# vector names: each NAME_vect. The second expands each NAME_vect, which
# avr-libc defines as _VECTOR(n) and so comes out as __vector_n, and
# NAME_vect_num where the header defines it, which must be the same n.
# Vector 0 is the reset, which no header names.
#
# The table's length comes from _VECTORS_SIZE, its size in bytes, divided by
# the size of a slot: _VECTOR_SIZE where the header gives it, else 4 bytes
# (a jmp) on parts with more than 8 KiB of program memory and 2 (an rjmp) on
# the others, as avr-libc's startup code lays the table out. The highest
# vector named must then be the table's last, or the script stops, but for
# the parts listed below, whose headers are known to differ and how; an
# entry that no longer differs stops it too, so that the list stays true.
# A header that names no vector (AT43USB320, AT94K and a few more) gives a
# table of empty names but the reset's; one whose _VECTORS_SIZE is 0 as
# well (M3000), a table of the reset alone. For every part but one, these
# tables are the ones avr-libc's startup code (crt*.o) lays out, slot for
# slot (checked when this was written); ATA5795's was built with jmp slots,
# 12 of them, where its header gives 46 bytes and numbers its vectors up to
# 22: 23 rjmp slots, which the table takes.
#
# Where several names stand for one vector, old names and new (USART_RX
# and USART0_RX, TIM0_OVF and TIMER0_OVF) or a timer's two modes (TCC0_OVF
# and TCC2_LUNF), the table takes one that has a NAME_vect_num, the mark of
# the names avr-libc keeps current; of several such, the one the headers
# define first, which is the device header's own name ahead of its aliases.
# A name the header poisons (#pragma GCC poison, for old names a program
# may use only when it asks for them) is none of the part's names.
set -eu
LC_ALL=C
export LC_ALL

root=$(cd "$(dirname "$0")/.." && pwd)
output=${1:-$root/avr/avr_parts_table.inc}
include=/usr/lib/avr/include

# 8 KiB of flash, yet jmp slots: its header gives _VECTORS_SIZE 116 for 29
# vectors and, unlike its twin ATmega8U2's, no _VECTOR_SIZE.
jmp_slots="AT90USB82"
# Tables longer than the vectors named, the slots past them unused:
# AT86RF401's 6 slots for 2 interrupts; the ATmega325 and ATmega645 keep
# slot 22, the LCD's on their ATmega329 and ATmega649 siblings.
unnamed_tail="AT86RF401 ATmega325 ATmega325A ATmega325P ATmega645 ATmega645A"
unnamed_tail="$unnamed_tail ATmega645P"
# Names numbered past the table's end, which the table leaves out: the
# ATmega323's header names SPM_RDY vector 20, yet gives _VECTORS_SIZE 80,
# 20 slots, as the startup code lays out.
named_past_end="ATmega323"

fail() {
  echo "generate_avr_parts: $*" >&2
  exit 1
}

# Whether the word $1 is one of the words in $2.
listed() {
  for word in $2; do
    [ "$word" != "$1" ] || return 0
  done
  return 1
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
macros="$macros FLASHEND PROGMEM_END FLASHSTART PROGMEM_START PROGMEM_SIZE"
macros="$macros _VECTORS_SIZE _VECTOR_SIZE"
echo '#include <avr/io.h>' >"$work/headers.S"
{
  cat "$work/headers.S"
  for macro in $macros; do echo "quorvane_$macro $macro"; done
} >"$work/sizes.S"

parts=$(grep -o 'defined *(\{0,1\} *__AVR_[A-Za-z0-9_]*__' "$include/avr/io.h" |
  sed 's/.*__AVR_\(.*\)__$/\1/' | grep -vx 'DEV_LIB_NAME' | sort -u)
[ -n "$parts" ] || fail "no part names found in $include/avr/io.h"
for part in $jmp_slots $unnamed_tail $named_past_end; do
  listed "$part" "$parts" ||
    fail "$part is listed here, but io.h has no such part"
done

# Runs the probe $1, which includes avr/io.h, through the preprocessor for
# the part in hand, into $2, with any further arguments as cpp's options.
# Any error or warning stops the script.
preprocess() {
  probe=$1
  result=$2
  shift 2
  cpp -nostdinc -P -I"$include" -D__ASSEMBLER__ -D"__AVR_${part}__" "$@" \
    "$probe" >"$result" 2>"$work/errors" ||
    fail "$part: cpp failed: $(cat "$work/errors")"
  [ ! -s "$work/errors" ] || fail "$part: $(cat "$work/errors")"
}

# Each macro's expansion for the part in hand, as expansion_<MACRO>; the
# name itself where the part's headers leave it undefined.
read_expansions() {
  for macro in $macros; do eval "expansion_$macro=\$macro"; done
  while read -r label expansion; do
    case $label in
      quorvane_*) ;;
      *) continue ;;
    esac
    macro=${label#quorvane_}
    if listed "$macro" "$macros"; then
      eval "expansion_$macro=\$expansion"
    fi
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

# A figure the header gives must be the one computed from the others.
check_size() {
  evaluate "$1"
  [ -z "$number" ] || [ "$number" -eq "$2" ] ||
    fail "$part: $1 is $number, but the addresses give $2"
}

# Reads the second run's lines for the vectors, `quorvane_vector "NAME"
# expansion-of-NAME_vect expansion-of-NAME_vect_num`, in the order the
# headers define the names, and prints the table's names from vector 0,
# "-" for a slot no name is given for. The arguments: the number of slots
# and whether the part is listed in unnamed_tail and in named_past_end.
# Prints an error and fails where the header is not as expected.
vector_names() {
  awk -v part="$part" -v count="$1" -v tail_listed="$2" \
    -v past_listed="$3" '
    function fail(message) {
      print "generate_avr_parts: " part ": " message >"/dev/stderr"
      failed = 1
      exit 1
    }
    $1 != "quorvane_vector" { next }
    {
      if (NF != 4 || $2 !~ /^"[A-Za-z0-9_]+"$/)
        fail("cannot read the vector line \"" $0 "\"")
      name = substr($2, 2, length($2) - 2)
      if ($3 !~ /^__vector_[0-9]+$/)
        fail(name "_vect is \"" $3 "\", not _VECTOR(n)")
      n = substr($3, 10) + 0
      numbered = $4 != name "_vect_num"
      if (numbered && ($4 !~ /^[0-9]+$/ || $4 + 0 != n))
        fail(name "_vect_num is \"" $4 "\", but " name "_vect is vector " n)
      if (n == 0) fail(name "_vect is vector 0, the reset")
      if (n >= count) {
        if (past_listed) { past = past " " name; next }
        fail(name "_vect is vector " n ", past the table of " count)
      }
      if (n > highest) highest = n
      if (!(n in names) || (numbered && !has_number[n])) {
        names[n] = name
        has_number[n] = numbered
      }
    }
    END {
      if (failed) exit 1
      if (past_listed && past == "")
        fail("no name past the table: remove it from named_past_end")
      if (highest > 0 && highest + 1 != count && !tail_listed)
        fail("the table has " count " slots, but the last vector named is " \
             highest)
      if (tail_listed && highest + 1 == count)
        fail("every slot is named: remove it from unnamed_tail")
      line = "RESET"
      for (n = 1; n < count; ++n) line = line " " (n in names ? names[n] : "-")
      print line
    }' "$work/expanded"
}

for part in $parts; do
  preprocess "$work/headers.S" "$work/definitions" -dD
  {
    cat "$work/sizes.S"
    # Each name once, in the order the headers define them. The name is a
    # string, so that one that is also a macro (ADC) stays as it is.
    awk '$1 == "#define" && $2 ~ /^[A-Za-z0-9_]+_vect$/ && !seen[$2]++ {
      name = substr($2, 1, length($2) - 5)
      printf "quorvane_vector \"%s\" %s_vect %s_vect_num\n", name, name, name
    }' "$work/definitions"
  } >"$work/probe.S"
  # Some headers poison old names they still define, which a program may
  # then not use (unless it asks for them): the preprocessor stops at each.
  # They are no names of the part's vectors; the run is made again without
  # them, where any error stops the script.
  if ! cpp -nostdinc -P -I"$include" -D__ASSEMBLER__ -D"__AVR_${part}__" \
    "$work/probe.S" >"$work/expanded" 2>"$work/errors"; then
    sed -n 's/.*attempt to use poisoned "\([A-Za-z0-9_]*\)_vect".*/"\1"/p' \
      "$work/errors" >"$work/poisoned"
    [ -s "$work/poisoned" ] || fail "$part: cpp failed: $(cat "$work/errors")"
    awk 'NR == FNR { poisoned[$0] = 1; next }
      !($1 == "quorvane_vector" && $2 in poisoned)' \
      "$work/poisoned" "$work/probe.S" >"$work/unpoisoned.S"
    preprocess "$work/unpoisoned.S" "$work/expanded"
  fi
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

  evaluate_first FLASHEND PROGMEM_END
  flash_end=$number
  check_size PROGMEM_END "$flash_end"
  evaluate FLASHSTART
  [ -n "$number" ] || evaluate PROGMEM_START
  flash_start=${number:-0}
  [ "$flash_start" -lt "$flash_end" ] ||
    fail "$part: the flash starts at $flash_start, past its end $flash_end"
  check_size PROGMEM_SIZE $((flash_end - flash_start + 1))
  flash_size=$((flash_end + 1))

  evaluate_first _VECTORS_SIZE
  vectors_size=$number
  evaluate _VECTOR_SIZE
  slot=$number
  if listed "$part" "$jmp_slots"; then
    if [ -n "$slot" ] || [ "$flash_size" -gt 8192 ]; then
      fail "$part: its slots need no listing: remove it from jmp_slots"
    fi
    slot=4
  elif [ -z "$slot" ]; then
    slot=2
    [ "$flash_size" -le 8192 ] || slot=4
  fi
  [ "$slot" -eq 2 ] || [ "$slot" -eq 4 ] ||
    fail "$part: a vector slot of $slot bytes"
  [ $((vectors_size % slot)) -eq 0 ] ||
    fail "$part: _VECTORS_SIZE $vectors_size is not a whole number of" \
      "$slot-byte slots"
  vector_count=$((vectors_size / slot))
  [ "$vector_count" -gt 0 ] || vector_count=1
  tail_listed=0
  listed "$part" "$unnamed_tail" && tail_listed=1
  past_listed=0
  listed "$part" "$named_past_end" && past_listed=1
  names=$(vector_names "$vector_count" "$tail_listed" "$past_listed") ||
    exit 1

  echo "$part $sram_start $sram_size $eeprom_size $flash_size" \
    "$vector_count $((slot / 2)) $names"
done >"$work/parts"
awk '{ print tolower($1), $0 }' "$work/parts" >"$work/rows"

# FindAvrPart searches by the name in lower case, so two names may not
# differ only in case.
twins=$(cut -d' ' -f1 "$work/rows" | sort | uniq -d)
[ -z "$twins" ] || fail "names that differ only in letter case: $twins"

{
  cat <<EOF
// The AVR parts, their memories and interrupt vectors, as the device headers
// of Debian's package avr-libc $package_version give them (avr-libc
// is under a modified BSD license). Made by tools/generate_avr_parts.sh
// (make avr-parts): do not edit by hand, run that again.
//
// First each vector table's names from vector 0, "" where the header names
// no vector, once for all the parts that share it, named after the first of
// them. Then kParts: {name, first SRAM address, SRAM bytes, EEPROM bytes,
// flash bytes, vectors, words a vector, names}, sorted by the name in lower
// case, the order FindAvrPart's binary search needs.
#define QUORVANE_AVR_PARTS_SOURCE "avr-libc $upstream_version"
EOF
  # Fields: lower-case name, name, SRAM start, SRAM size, EEPROM size, flash
  # size, vector count, words a vector, then the vectors' names.
  sort -k1,1 "$work/rows" | awk '
    # Appends `item` to the array being written, a new line where it would
    # pass 80 columns.
    function add(item) {
      if (length(line) + 1 + length(item) > 80) {
        arrays = arrays line "\n"
        line = "   "
      }
      line = line " " item
    }
    {
      key = ""
      for (i = 9; i <= NF; ++i) key = key " " $i
      if (!(key in array)) {
        array[key] = "kVectors" $2
        arrays = arrays "\nconstexpr std::string_view " array[key] "[] = {\n"
        line = "   "
        for (i = 9; i <= NF; ++i)
          add("\"" ($i == "-" ? "" : $i) "\"" (i < NF ? "," : "};"))
        arrays = arrays line "\n"
      }
      rows = rows sprintf("{\"%s\", 0x%X, %d, %d, %d, %d, %d, %s},\n",
                          $2, $3, $4, $5, $6, $7, $8, array[key])
    }
    END {
      printf "%s", arrays
      print ""
      print "constexpr AvrPart kParts[] = {"
      printf "%s", rows
      print "};"
    }'
} >"$work/table"
mv "$work/table" "$output"
echo "generate_avr_parts: $(wc -l <"$work/rows") parts written to $output"
