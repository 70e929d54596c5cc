#!/usr/bin/env bash
# Runs a program with each command line of a table, in a folder laid out as
# IDE toolchains leave one: Debug/fw.production.lss, the listing under a name
# with dots and another extension, beside the assembler's own Debug/fw.map.
# Each row gives the exit status, the lines on stdout and the line on stderr,
# and which map is written; every other file must stay as it was. Paths are
# relative, so they read alike on POSIX and under Wine.
#
# Arguments: PROGRAM NAME VERSION LISTING EXPECTED_MAP WORK_DIR SYSTEM
#            [EMULATOR]
# LISTING is one that no assembler's layout knows; the --labels-only rows
# take a known one from tests/data as well.
# NAME is the program's name in its messages; SYSTEM, posix or windows, the
# system the program is built for, whose rows it reads; EMULATOR runs PROGRAM
# (wine for a Windows build, qemu-user for a Linux one for another machine).
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

program=$1 name=$2 version=$3 listing=$4 expected_map=$5 work=$6
listing_given=$listing expected_map_given=$expected_map
system=$7 emulator=${8:-}
usage="Usage: $name [--labels-only] [--memory[=FILE]] [--check-stack] [--listing FILE] [-o FILE] [--] [PATH]"
data=$(cd "$(dirname "$0")/data" && pwd)
assembler_map="the assembler's own map"
failures=0

# The folder afresh: the listing under each name a row reads.
lay_out() {
  rm -rf "$work/files"
  mkdir -p "$work/files/Debug" "$work/files/my files" "$work/files/Проекты"
  local file
  for file in Debug/fw.production.lss Debug/fw.lss "my files/fw.lss" \
    "my files/fw.lst" "Проекты/fw.lss" -old.lst --labels-only.lst main.lst; do
    cp "$listing" "$work/files/$file"
  done
  printf '%s' "$assembler_map" >"$work/files/Debug/fw.map"
  (cd "$work/files" && find . -type f | sort) >"$work/files.before"
}

# The listing the rows from here on are run with, and the map they expect.
use_listing() {
  listing=$1 expected_map=$2
}

# row SYSTEMS NAME STATUS MAP STDOUT STDERR -- WORDS...
# SYSTEMS: all, posix or windows. MAP: the map written, or - for none; with
# ",FILE" after it, the memory report written to FILE too. STDOUT: its lines
# joined with "|", or "first:" and its first line; ending in "|+report",
# those lines and then the text report, as the same words with
# --memory=FILE.txt write it. STDERR: its lines joined with "|" (followed by
# the usage line after a usage error), empty for none.
row() {
  local systems=$1 row_name=$2 status=$3 map=${4%%,*} stdout=$5 stderr=$6
  local report=""
  [[ $4 == *,* ]] && report=${4#*,}
  shift 7
  [ "$systems" = all ] || [ "$systems" = "$system" ] || return 0
  local problems=()
  local printed_report=""
  if [[ $stdout == *"|+report" ]]; then
    # What the report says is not this test's business, only where it goes.
    printed_report=$work/report.txt
    stdout=${stdout%"|+report"}
    lay_out
    rm -f "$printed_report"
    (cd "$work/files" &&
      $emulator "$program" "$@" --memory=../report.txt >/dev/null 2>&1) ||
      problems+=("no text report to compare with")
  fi
  lay_out
  local got=0
  (cd "$work/files" && $emulator "$program" "$@" >"$work/out" 2>"$work/err") ||
    got=$?
  [ "$got" = "$status" ] || problems+=("exit status $got, not $status")
  if [ -n "$printed_report" ]; then
    { tr '|' '\n' <<<"$stdout" && cat "$printed_report"; } >"$work/expected_out"
    cmp -s "$work/expected_out" "$work/out" ||
      problems+=("stdout: $(cat "$work/out")")
  elif [[ $stdout == first:* ]]; then
    [ "$(head -n 1 "$work/out")" = "${stdout#first:}" ] ||
      problems+=("stdout: $(cat "$work/out")")
  else
    local expected_out=""
    [ -n "$stdout" ] && expected_out=$(tr '|' '\n' <<<"$stdout")
    [ "$(cat "$work/out")" = "$expected_out" ] ||
      problems+=("stdout: $(cat "$work/out")")
  fi
  if [ -n "$stderr" ]; then
    {
      tr '|' '\n' <<<"$stderr"
      if [ "$status" = 2 ]; then printf '%s\n' "$usage"; fi
    } >"$work/expected_err"
    cmp -s "$work/expected_err" "$work/err" ||
      problems+=("stderr: $(cat "$work/err")")
  else
    [ ! -s "$work/err" ] || problems+=("stderr: $(cat "$work/err")")
  fi
  if [ "$map" != - ]; then
    cmp -s "$expected_map" "$work/files/$map" ||
      problems+=("$map is not the map of the listing")
  fi
  if [ -n "$report" ] && [ ! -f "$work/files/$report" ]; then
    problems+=("no report $report")
  fi
  # Every listing as it was, and the assembler's map unless it is the map.
  local file
  while read -r file; do
    [ "$file" = "./$map" ] && continue
    [ -n "$report" ] && [ "$file" = "./$report" ] && continue
    if [ "$file" = ./Debug/fw.map ]; then
      [ "$(cat "$work/files/Debug/fw.map")" = "$assembler_map" ] ||
        problems+=("Debug/fw.map was replaced")
    else
      cmp -s "$listing" "$work/files/$file" || problems+=("$file changed")
    fi
  done <"$work/files.before"
  local after
  after=$(cd "$work/files" && find . -type f | sort)
  local expected_after
  expected_after=$({
    cat "$work/files.before"
    if [ "$map" != - ]; then echo "./$map"; fi
    if [ -n "$report" ]; then echo "./$report"; fi
  } | sort -u)
  [ "$after" = "$expected_after" ] || problems+=("files now: $after")
  if ((${#problems[@]})); then
    echo "FAIL $row_name:" >&2
    printf '  %s\n' "${problems[@]}" >&2
    failures=$((failures + 1))
  fi
}

rm -rf "$work"
mkdir -p "$work"
pass="PASS 1 >>>>>>>>>>>>>"

# The default rule, as it has always been.
row all "path" 0 main.map "$pass| Loading main.lst| Output: main.map" "" -- \
  main.asm
row all "path in words" 0 "my files/fw.map" \
  "$pass| Loading my files/fw.lst| Output: my files/fw.map" "" -- \
  my files/fw.asm
# The options.
row all "listing and map" 0 Debug/fw.labels.map \
  "$pass| Loading Debug/fw.production.lss| Output: Debug/fw.labels.map" "" -- \
  --listing Debug/fw.production.lss -o Debug/fw.labels.map
row all "values after =" 0 Debug/fw.labels.map \
  "$pass| Loading Debug/fw.production.lss| Output: Debug/fw.labels.map" "" -- \
  --output=Debug/fw.labels.map --listing=Debug/fw.production.lss
row all "listing alone: map named after it" 0 Debug/fw.map \
  "$pass| Loading Debug/fw.lss| Output: Debug/fw.map" "" -- \
  --listing Debug/fw.lss
row all "map after the path" 0 out.map \
  "$pass| Loading main.lst| Output: out.map" "" -- main.asm --output out.map
row all "-- before a path starting with -" 0 -old.map \
  "$pass| Loading -old.lst| Output: -old.map" "" -- -- -old.asm
row all "values with blanks" 0 "my files/fw.labels.map" \
  "$pass| Loading my files/fw.lss| Output: my files/fw.labels.map" "" -- \
  --listing "my files/fw.lss" -o "my files/fw.labels.map"
row all "non-ASCII values" 0 "Проекты/fw.labels.map" \
  "$pass| Loading Проекты/fw.lss| Output: Проекты/fw.labels.map" "" -- \
  --listing Проекты/fw.lss -o Проекты/fw.labels.map
# The map refused when it is the listing.
row all "map is the listing" 1 - "$pass| Loading Debug/fw.lss|Error" \
  "$name: cannot write the map to 'Debug/fw.lss': it is the listing 'Debug/fw.lss'" -- \
  --listing Debug/fw.lss -o Debug/fw.lss
row all "map is the listing, spelled otherwise" 1 - \
  "$pass| Loading Debug/fw.lss|Error" \
  "$name: cannot write the map to 'Debug/../Debug/fw.lss': it is the listing 'Debug/fw.lss'" -- \
  -o Debug/../Debug/fw.lss --listing Debug/fw.lss
row windows "map is the listing, in capitals" 1 - \
  "$pass| Loading Debug/fw.lss|Error" \
  "$name: cannot write the map to 'DEBUG/FW.LSS': it is the listing 'Debug/fw.lss'" -- \
  --listing Debug/fw.lss -o DEBUG/FW.LSS
# Usage errors: nothing runs, nothing is written.
row all "path and --listing" 2 - "" \
  "$name: a path ('main.asm') and --listing given together; give one of them" -- \
  main.asm --listing Debug/fw.lss
row all "option without its value" 2 - "" \
  "$name: option '-o' needs a file name" -- main.asm -o
row all "unknown option" 2 - "" "$name: unknown option '--lst'" -- \
  --lst Debug/fw.lss
# Help and the version.
row all "--help" 0 - "first:$usage" "" -- main.asm --help
row all "-h" 0 - "first:$usage" "" -- -h -o x.map
row windows "/?" 0 - "first:$usage" "" -- /?
row posix "/? is a path" 1 - "$pass| Loading /?.lst|Error" \
  "$name: cannot open '/?.lst': $(system_text 'No such file or directory')" -- /?
row all "--version" 0 - "$name $version" "" -- --version

# --labels-only, in any place among the words. The listing is AVRASM2's,
# with a message in the data segment and a summary after the program whose
# colons the plain map would take for labels.
use_listing "$data/avrasm2.lst" "$data/avrasm2.labels.map"
row all "--labels-only before the path" 0 main.map \
  "$pass| Loading main.lst| Output: main.map" "" -- --labels-only main.asm
row all "--labels-only after the path" 0 "my files/fw.map" \
  "$pass| Loading my files/fw.lst| Output: my files/fw.map" "" -- \
  my files/fw.asm --labels-only
row all "--labels-only between --listing and -o" 0 Debug/fw.labels.map \
  "$pass| Loading Debug/fw.production.lss| Output: Debug/fw.labels.map" "" -- \
  --listing Debug/fw.production.lss --labels-only -o Debug/fw.labels.map
row all "--labels-only last" 0 Debug/fw.labels.map \
  "$pass| Loading Debug/fw.lss| Output: Debug/fw.labels.map" "" -- \
  --listing=Debug/fw.lss -o Debug/fw.labels.map --labels-only
row all "--labels-only takes no value" 2 - "" \
  "$name: unknown option '--labels-only=yes'" -- --labels-only=yes main.asm
# A listing no layout knows: the plain map, and a note that says so.
use_listing "$listing_given" "$expected_map_given"
note="was not recognised; the map holds every label line, as without --labels-only"
row all "--labels-only, assembler not recognised" 0 main.map \
  "$pass| Loading main.lst| Output: main.map" \
  "$name: note: the assembler that wrote 'main.lst' $note" -- \
  main.asm --labels-only
row all "--labels-only, assembler not recognised, non-ASCII listing" 0 \
  "Проекты/fw.labels.map" \
  "$pass| Loading Проекты/fw.lss| Output: Проекты/fw.labels.map" \
  "$name: note: the assembler that wrote 'Проекты/fw.lss' $note" -- \
  --labels-only --listing Проекты/fw.lss -o Проекты/fw.labels.map
# After -- it names the listing: no note, as the option was not given.
row all "--labels-only after -- is a path" 0 --labels-only.map \
  "$pass| Loading --labels-only.lst| Output: --labels-only.map" "" -- \
  -- --labels-only

# --memory, in any place among the words: the text report printed after the
# progress lines, or the report written to FILE, the map as without it. The
# listing is AVRASM2's, which names no part.
use_listing "$data/avrasm2.lst" "$data/avrasm2.labels.map"
no_part="$name: note: the listing does not name its part: the memory report gives no capacity, use or free bytes"
row all "--memory, the next word a path" 0 main.map "$pass| Loading main.lst| Output: main.map|+report" \
  "$no_part" -- --labels-only --memory main.asm
row all "--memory last" 0 "my files/fw.map" \
  "$pass| Loading my files/fw.lst| Output: my files/fw.map|+report" \
  "$no_part" -- my files/fw.asm --labels-only --memory
row all "--memory=FILE" 0 main.map,main.memory.txt \
  "$pass| Loading main.lst| Output: main.map" "$no_part" -- \
  --labels-only --memory=main.memory.txt main.asm
row all "--memory=FILE beside --listing and -o" 0 \
  "Debug/fw.labels.map,Debug/fw.memory.csv" \
  "$pass| Loading Debug/fw.production.lss| Output: Debug/fw.labels.map" \
  "$no_part" -- --listing Debug/fw.production.lss --memory=Debug/fw.memory.csv \
  --labels-only -o Debug/fw.labels.map
row all "--memory=FILE, non-ASCII values" 0 \
  "Проекты/fw.labels.map,Проекты/fw.memory.json" \
  "$pass| Loading Проекты/fw.lss| Output: Проекты/fw.labels.map" "$no_part" -- \
  --labels-only --listing Проекты/fw.lss -o Проекты/fw.labels.map \
  --memory=Проекты/fw.memory.json
row all "--memory= without its file" 2 - "" \
  "$name: option '--memory' needs a file name" -- main.asm --memory=
# The report refused when it is the listing or the map, before anything is
# written.
refused="$name: cannot write the memory report to"
row all "report is the listing" 1 - "$pass| Loading Debug/fw.lss|Error" \
  "$no_part|$refused 'Debug/fw.lss': it is the listing 'Debug/fw.lss'" -- \
  --labels-only --listing Debug/fw.lss --memory=Debug/fw.lss
row all "report is the map, neither there yet" 1 - \
  "$pass| Loading main.lst|Error" \
  "$no_part|$refused 'new.map': it is the map 'new.map'" -- \
  --labels-only main.asm -o new.map --memory=new.map
row windows "report is the map, in capitals" 1 - \
  "$pass| Loading main.lst|Error" \
  "$no_part|$refused 'NEW.MAP': it is the map 'new.map'" -- \
  --labels-only main.asm -o new.map --memory=NEW.MAP
# A listing no layout knows has no memory report: the run fails, writing
# nothing.
use_listing "$listing_given" "$expected_map_given"
row all "--memory, assembler not recognised" 1 - \
  "$pass| Loading main.lst|Error" \
  "$name: cannot make the memory report: the assembler that wrote 'main.lst' was not recognised" -- \
  main.asm --memory=main.memory.txt
((failures == 0)) || fail "$failures rows failed"
echo "PASS"
