#!/usr/bin/env bash
# Runs the window program where the display it is told about does not answer:
# an X display number no server listens on, and a Wayland socket name with no
# compositor behind it. Each must do the console run: the progress lines on
# stdout, the map written, the exit status of the run, and on stderr one line
# saying no display answered (and the diagnostic of a failed run). So does a
# run with --memory: the memory report written to its file or printed after
# the progress lines, and a listing no layout knows refused.
#
# Arguments: QUORVANE LISTING EXPECTED_MAP WORK_DIR [EMULATOR]
# LISTING is one that no assembler's layout knows; the --memory runs take a
# known one from tests/data as well.
# EMULATOR (qemu-user) runs the program where it is built for another machine.
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

quorvane=$1 listing=$2 expected_map=$3 work=$4
note="quorvane: no display answered; running on the console"

# A display number with no socket, no lock and no abstract socket: a stale
# DISPLAY as left behind by a closed ssh or VNC session.
free_display() {
  local n
  for ((n = 1000; n < 1100; n++)); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null && continue
    echo ":$n"
    return 0
  done
  fail "no free X display number"
}

rm -rf "$work"
mkdir -p "$work"
quorvane=$(runnable "$quorvane" "${5:-}" "$work")
mkdir -m 700 "$work/runtime"
cp "$listing" "$work/good.lst"
stale_x=$(free_display)
not_found=$(system_text 'No such file or directory')

# name | environment | base path | expected status
cases="stale X display|DISPLAY=$stale_x|good|0
missing compositor|WAYLAND_DISPLAY=quorvane-missing-$$|good|0
stale X display, missing listing|DISPLAY=$stale_x|missing|1"

while IFS='|' read -r name environment base expected_status; do
  rm -f "$work/good.map"
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
    XDG_RUNTIME_DIR="$work/runtime" $environment \
    timeout 60 "$quorvane" "$work/$base.asm" >"$work/out" 2>"$work/err" ||
    status=$?
  [ "$status" = "$expected_status" ] ||
    fail "$name: exit status $status, not $expected_status: $(cat "$work/err")"
  if [ "$base" = good ]; then
    printf '%s\n' "PASS 1 >>>>>>>>>>>>>" " Loading $work/good.lst" \
      " Output: $work/good.map" >"$work/expected_out"
    printf '%s\n' "$note" >"$work/expected_err"
    cmp -s "$expected_map" "$work/good.map" || fail "$name: good.map differs"
  else
    printf '%s\n' "PASS 1 >>>>>>>>>>>>>" " Loading $work/missing.lst" \
      "Error" >"$work/expected_out"
    printf '%s\n' "$note" \
      "quorvane: cannot open '$work/missing.lst': $not_found" \
      >"$work/expected_err"
  fi
  diff -u "$work/expected_out" "$work/out" >&2 || fail "$name: stdout differs"
  diff -u "$work/expected_err" "$work/err" >&2 || fail "$name: stderr differs"
done <<<"$cases"

# --memory on the console: as quorvane-cli, whatever the report says.
data=$(cd "$(dirname "$0")/data" && pwd)
cp "$data/avrasm2.lst" "$work/known.lst"
no_part="quorvane: note: the listing does not name its part: the memory report gives no capacity, use or free bytes"
on_console() {
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
    XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$stale_x" \
    timeout 60 "$quorvane" "$@" >"$work/out" 2>"$work/err" || status=$?
  echo "$status"
}
progress() {
  printf '%s\n' "PASS 1 >>>>>>>>>>>>>" " Loading $work/$1.lst" \
    " Output: $work/$1.map"
}

# Written to its file.
status=$(on_console --labels-only --memory="$work/known.memory.txt" \
  "$work/known.asm")
[ "$status" = 0 ] || fail "--memory=FILE: exit status $status: $(cat "$work/err")"
[ -f "$work/known.memory.txt" ] || fail "--memory=FILE: no report written"
cmp -s "$data/avrasm2.labels.map" "$work/known.map" ||
  fail "--memory=FILE: known.map differs"
progress known >"$work/expected_out"
printf '%s\n' "$note" "$no_part" >"$work/expected_err"
diff -u "$work/expected_out" "$work/out" >&2 || fail "--memory=FILE: stdout differs"
diff -u "$work/expected_err" "$work/err" >&2 || fail "--memory=FILE: stderr differs"

# Printed after the progress lines: the same text report.
rm "$work/known.map"
status=$(on_console --labels-only --memory "$work/known.asm")
[ "$status" = 0 ] || fail "--memory: exit status $status: $(cat "$work/err")"
{ progress known && cat "$work/known.memory.txt"; } >"$work/expected_out"
cmp -s "$data/avrasm2.labels.map" "$work/known.map" ||
  fail "--memory: known.map differs"
diff -u "$work/expected_out" "$work/out" >&2 || fail "--memory: stdout differs"
diff -u "$work/expected_err" "$work/err" >&2 || fail "--memory: stderr differs"

# A listing no layout knows: nothing written, the run failed.
rm -f "$work/good.map"
status=$(on_console --memory="$work/good.memory.txt" "$work/good.asm")
[ "$status" = 1 ] || fail "--memory, unknown listing: exit status $status, not 1"
[ ! -e "$work/good.map" ] && [ ! -e "$work/good.memory.txt" ] ||
  fail "--memory, unknown listing: a file was written"
printf '%s\n' "PASS 1 >>>>>>>>>>>>>" " Loading $work/good.lst" "Error" \
  >"$work/expected_out"
printf '%s\n' "$note" \
  "quorvane: cannot make the memory report: the assembler that wrote '$work/good.lst' was not recognised" \
  >"$work/expected_err"
diff -u "$work/expected_out" "$work/out" >&2 ||
  fail "--memory, unknown listing: stdout differs"
diff -u "$work/expected_err" "$work/err" >&2 ||
  fail "--memory, unknown listing: stderr differs"
echo "PASS"
