#!/usr/bin/env bash
# Writes the memory report of a listing as JSON (--memory=FILE.json) and
# reads it back with a real JSON parser, Python's: whatever the report says,
# any program must be able to read it, also where the listing's path holds
# characters that JSON escapes or that are not ASCII.
#
# Arguments: PROGRAM LISTING WORK_DIR SYSTEM [EMULATOR]
# LISTING is one whose assembler the memory report knows. SYSTEM, posix or
# windows, is the system the program is built for; EMULATOR runs PROGRAM
# (wine for a Windows build, qemu-user for a Linux one for another machine).
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

program=$1 listing=$2 work=$3 system=$4 emulator=${5:-}
command -v python3 >/dev/null ||
  fail "python3 is not installed (Debian package python3)"
rm -rf "$work"
mkdir -p "$work"

# Folders named as a user might: blanks and Cyrillic anywhere; quotes and
# a backslash where the system allows them in a name.
folders=("my files" "Проекты")
[ "$system" = posix ] && folders+=('it'"'"'s "quoted" \ folder')
for folder in "${folders[@]}"; do
  mkdir -p "$work/$folder"
  cp "$listing" "$work/$folder/fw.lss"
  status=0
  (cd "$work" && $emulator "$program" --labels-only --listing "$folder/fw.lss" \
    --memory="$folder/fw.memory.json" >out 2>err) || status=$?
  [ "$status" = 0 ] || fail "$folder: exit status $status: $(cat "$work/err")"
  [ -f "$work/$folder/fw.memory.json" ] || fail "$folder: no report written"
  python3 -m json.tool "$work/$folder/fw.memory.json" >"$work/parsed" \
    2>"$work/parse_err" ||
    fail "$folder: the report is no JSON: $(cat "$work/parse_err")"
done
echo "PASS"
