#!/usr/bin/env bash
# Runs the window program on a private Xvfb server and checks, through the X
# server, what a user would see: after a failed run the window titled
# "Quorvane converter" stays at its place and size until it is closed the way
# a window manager closes it, and the program then exits with 1 (2 after a
# command line that cannot be used); Ctrl+C in it meanwhile puts its lines
# and the failure's reason on the clipboard; after a successful run the map
# is there, no window is left and the exit status is 0, and with
# --labels-only on a listing whose assembler is not recognised, the note
# that says so is on stderr too; with --memory the window does the same and
# the text report follows on stdout.
#
# Arguments: QUORVANE X_WINDOW LISTING EXPECTED_MAP WORK_DIR [EMULATOR]
# LISTING is one that no assembler's layout knows. EMULATOR (qemu-user) runs
# both programs where they are built for another machine; an emulated
# program draws on this machine's X server all the same.
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

quorvane=$1 x_window=$2 listing=$3 expected_map=$4 work=$5
title="Quorvane converter"
xvfb_pid="" app_pid=""

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  return 0
}
trap cleanup EXIT

alive() { kill -0 "$app_pid" 2>/dev/null; }
dead() { ! alive; }
failure_reported() { grep -Fqx "$1" "$work/err"; }

rm -rf "$work"
mkdir -p "$work"
quorvane=$(runnable "$quorvane" "${6:-}" "$work")
x_window=$(runnable "$x_window" "${6:-}" "$work")
start_xvfb "$work"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
# In the sanitized build the leak checker's list of the suppressions it used
# would follow the program's own lines on stderr.
if [ -n "${LSAN_OPTIONS:-}" ]; then
  export LSAN_OPTIONS="$LSAN_OPTIONS:print_suppressions=0"
fi
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A missing listing: the window shows "Error" and waits for the user.
"$quorvane" "$work/missing.asm" >"$work/out" 2>"$work/err" &
app_pid=$!
read -r id x y width height < <(timeout 30 "$x_window" find "$title" 20) ||
  fail "no window titled '$title'"
[ "$x $y $width $height" = "110 103 439 549" ] ||
  fail "client area at $x,$y size ${width}x$height, not 110,103 size 439x549"
diagnostic="quorvane: cannot open '$work/missing.lst': $(system_text 'No such file or directory')"
wait_until 20 failure_reported "$diagnostic" ||
  fail "no diagnostic on stderr: $(cat "$work/err")"
sleep 0.5
alive || fail "the program ended after a failed run without being closed"
timeout 30 "$x_window" find "$title" 1 >/dev/null ||
  fail "the window went away after a failed run"
[ ! -s "$work/out" ] || fail "unexpected output: $(cat "$work/out")"
copy_lines_and_reason "$id" "PASS 1 >>>>>>>>>>>>>
 Loading $work/missing.lst
Error
${diagnostic#quorvane: }"
close_window_expecting "$id" 20 1 "a failed run"

# A command line that cannot be used fails the same way, with status 2.
"$quorvane" --bogus "$work/missing.asm" >"$work/out" 2>"$work/err" &
app_pid=$!
read -r id _ < <(timeout 30 "$x_window" find "$title" 20) ||
  fail "no window titled '$title' after a usage error"
wait_until 20 failure_reported "quorvane: unknown option '--bogus'" ||
  fail "no usage error on stderr: $(cat "$work/err")"
failure_reported "Usage: quorvane [--labels-only] [--memory[=FILE]] [--check-stack] [--listing FILE] [-o FILE] [--] [PATH]" ||
  fail "no usage line on stderr: $(cat "$work/err")"
sleep 0.5
alive || fail "the program ended after a usage error without being closed"
close_window_expecting "$id" 20 2 "a usage error"

# A good listing: the window closes itself once the map is written.
cp "$listing" "$work/good.lst"
"$quorvane" "$work/good.asm" >"$work/out" 2>"$work/err" &
app_pid=$!
wait_until 20 dead || fail "the window did not close after a successful run"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = 0 ] || fail "exit status $status after a good run: $(cat "$work/err")"
cmp "$expected_map" "$work/good.map" || fail "good.map differs from $expected_map"
[ "$(timeout 30 "$x_window" count "$title")" = 0 ] ||
  fail "a window titled '$title' is left"

# --labels-only where the assembler is not recognised: the plain map, and
# the note once the run has ended, the window closing itself as before.
cp "$listing" "$work/other.lst"
"$quorvane" --labels-only "$work/other.asm" >"$work/out" 2>"$work/err" &
app_pid=$!
expect_unrecognised_labels_only_run 20 "$work/other.map" "$work/other.lst"

# --memory: the window closes itself as before, and the text report, the
# one --memory=FILE writes to a .txt file, is printed on stdout.
cp "$(dirname "$0")/data/avrasm2.lst" "$work/known.lst"
for report in "--memory=$work/known.memory.txt" --memory; do
  "$quorvane" --labels-only "$report" "$work/known.asm" >"$work/out" \
    2>"$work/err" &
  app_pid=$!
  wait_until 20 dead ||
    fail "the window did not close after a successful run with $report"
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" = 0 ] ||
    fail "exit status $status with $report: $(cat "$work/err")"
  [ "$report" = --memory ] || [ ! -s "$work/out" ] ||
    fail "output with $report: $(cat "$work/out")"
done
[ "$(timeout 30 "$x_window" count "$title")" = 0 ] ||
  fail "a window titled '$title' is left after --memory"
cmp -s "$work/known.memory.txt" "$work/out" ||
  fail "stdout with --memory is not the text report: $(cat "$work/out")"
echo "PASS"
