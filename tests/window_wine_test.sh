#!/usr/bin/env bash
# Runs the Windows window program under Wine on a private Xvfb server and
# checks, through the X server, what a user would see: after a failed run the
# window titled "Quorvane converter" stays at its place and size until it is
# closed the way a window manager closes it, and the program then exits with
# 1 (2 after a command line that cannot be used); Ctrl+C in it meanwhile
# puts its lines and the failure's reason on the clipboard, which Wine shares
# with X; after a successful run the map is there, no window is left and the
# exit status is 0, and with --labels-only on a listing whose assembler is
# not recognised, the note that says so is on stderr too. With --memory=FILE
# the report is written as well, with --memory the text report is printed on
# the redirected stdout, and on a listing no layout knows the run fails.
#
# Arguments: QUORVANE_EXE X_WINDOW_SOURCE LISTING EXPECTED_MAP WORK_DIR
# LISTING is one that no assembler's layout knows.
# Wine keeps its state in WORK_DIR.prefix, made on the first run.
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

quorvane=$1 x_window_source=$2 listing=$3 expected_map=$4 work=$5
title="Quorvane converter"
x_window="$work/x_window"
xvfb_pid="" app_pid=""

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  # Only this prefix's server and its services: other tests use their own.
  [ -n "$xvfb_pid" ] && timeout 20 wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  return 0
}
trap cleanup EXIT

alive() { kill -0 "$app_pid" 2>/dev/null; }
dead() { ! alive; }
# A shown window of the program's without a title, wider than a few
# characters and below the pointer's height $1: the failure's tooltip.
tooltip_shown() {
  local id geometry
  while read -r id geometry; do
    [[ $geometry =~ ^([0-9]+)x[0-9]+\+([0-9]+)\+([0-9]+)$ ]] || continue
    ((BASH_REMATCH[1] > 50 && BASH_REMATCH[3] > $1)) || continue
    xwininfo -id "$id" | grep -q IsViewable && return 0
  done < <(xwininfo -root -tree | sed -n \
    's/^ *\(0x[0-9a-f]*\) (has no name): ("quorvane.exe" "[^"]*") *\([^ ]*\) .*/\1 \2/p')
  return 1
}
# The Windows name of a path on this machine: Wine shows / as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

for tool in Xvfb "$wine" wineserver c++ xdotool xwininfo xclip; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
rm -rf "$work"
mkdir -p "$work"

# The X helper of the Linux window test, built here for this machine: the
# build around this test makes Windows programs only.
c++ -O1 -o "$x_window" "$x_window_source" -lX11 ||
  fail "cannot build the X helper (Debian packages g++, libx11-dev)"

start_xvfb "$work"
export WINEPREFIX="$work.prefix" WINEDEBUG=-all
# No offer to install Mono or Gecko, which would wait for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="
start_wine "$work/wineboot.log"

# A missing listing: the window shows "Error" and waits for the user.
missing=$(windows_path "$work/missing")
"$wine" "$quorvane" "$missing.asm" >"$work/out" 2>"$work/err" &
app_pid=$!
read -r id x y width height < <(timeout 60 "$x_window" find "$title" 50) ||
  fail "no window titled '$title'"
[ "$x $y $width $height" = "110 103 439 549" ] ||
  fail "client area at $x,$y size ${width}x$height, not 110,103 size 439x549"
sleep 1
alive || fail "the program ended after a failed run without being closed"
timeout 30 "$x_window" find "$title" 1 >/dev/null ||
  fail "the window went away after a failed run"
# The pointer comes to rest on the window; the reason shows beside it.
xdotool mousemove 300 400 && sleep 0.2 && xdotool mousemove 303 402
wait_until 10 tooltip_shown 402 || fail "no tooltip on the window"
copy_lines_and_reason "$id" "PASS 1 >>>>>>>>>>>>>
 Loading $missing.lst
Error
cannot open '$missing.lst': " and-more
close_window_expecting "$id" 30 1 "a failed run"
diagnostic="quorvane: cannot open '$missing.lst': "
grep -Fq "$diagnostic" "$work/err" ||
  fail "no diagnostic on stderr: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "unexpected output: $(cat "$work/out")"

# A command line that cannot be used fails the same way, with status 2.
"$wine" "$quorvane" --bogus "$missing.asm" >"$work/out" 2>"$work/err" &
app_pid=$!
read -r id _ < <(timeout 60 "$x_window" find "$title" 50) ||
  fail "no window titled '$title' after a usage error"
sleep 1
alive || fail "the program ended after a usage error without being closed"
close_window_expecting "$id" 30 2 "a usage error"
printf '%s\n' "quorvane: unknown option '--bogus'" \
  "Usage: quorvane [--labels-only] [--memory[=FILE]] [--check-stack] [--listing FILE] [-o FILE] [--] [PATH]" >"$work/expected_err"
diff -u "$work/expected_err" "$work/err" >&2 ||
  fail "stderr differs after a usage error"

# A good listing: the window closes itself once the map is written.
cp "$listing" "$work/good.lst"
"$wine" "$quorvane" "$(windows_path "$work/good.asm")" >"$work/out" 2>"$work/err" &
app_pid=$!
wait_until 60 dead || fail "the window did not close after a successful run"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = 0 ] || fail "exit status $status after a good run: $(cat "$work/err")"
cmp "$expected_map" "$work/good.map" || fail "good.map differs from $expected_map"
[ "$(timeout 30 "$x_window" count "$title")" = 0 ] ||
  fail "a window titled '$title' is left"

# --labels-only where the assembler is not recognised: the plain map, and
# the note once the window has closed itself.
cp "$listing" "$work/other.lst"
other=$(windows_path "$work/other")
"$wine" "$quorvane" --labels-only "$other.asm" >"$work/out" 2>"$work/err" &
app_pid=$!
expect_unrecognised_labels_only_run 60 "$work/other.map" "$other.lst"

# --memory: the window closes itself as before, the report written to its
# file, or, the one the .txt file holds, printed on stdout.
cp "$(dirname "$0")/data/avrasm2.lst" "$work/known.lst"
known=$(windows_path "$work/known")
for report in "--memory=$known.memory.txt" --memory; do
  "$wine" "$quorvane" --labels-only "$report" "$known.asm" >"$work/out" \
    2>"$work/err" &
  app_pid=$!
  wait_until 60 dead ||
    fail "the window did not close after a successful run with $report"
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" = 0 ] ||
    fail "exit status $status with $report: $(cat "$work/err")"
  [ "$report" = --memory ] || [ ! -s "$work/out" ] ||
    fail "output with $report: $(cat "$work/out")"
  [ -f "$work/known.memory.txt" ] || fail "no report written with $report"
done
[ "$(timeout 30 "$x_window" count "$title")" = 0 ] ||
  fail "a window titled '$title' is left after --memory"
cmp -s "$work/known.memory.txt" "$work/out" ||
  fail "stdout with --memory is not the text report: $(cat "$work/out")"

# --memory on a listing no layout knows: the run fails before writing
# anything, and the window shows "Error" until it is closed.
cp "$listing" "$work/unknown.lst"
unknown=$(windows_path "$work/unknown")
"$wine" "$quorvane" --memory="$unknown.memory.txt" "$unknown.asm" \
  >"$work/out" 2>"$work/err" &
app_pid=$!
read -r id _ < <(timeout 60 "$x_window" find "$title" 50) ||
  fail "no window titled '$title' after --memory on an unknown listing"
sleep 1
alive || fail "the program ended after --memory on an unknown listing"
close_window_expecting "$id" 30 1 "--memory on an unknown listing"
printf '%s\n' "quorvane: cannot make the memory report: the assembler that wrote '$unknown.lst' was not recognised" >"$work/expected_err"
diff -u "$work/expected_err" "$work/err" >&2 ||
  fail "stderr differs after --memory on an unknown listing"
[ ! -e "$work/unknown.map" ] && [ ! -e "$work/unknown.memory.txt" ] ||
  fail "a file was written after --memory on an unknown listing"
echo "PASS"
