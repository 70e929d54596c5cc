# Helpers shared by the end-to-end test scripts; sourced, not run.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The C library's text for the message whose English text is $1, in the
# language of the locale the tests run in: what a program that follows the
# user's locale shows.
system_text() {
  command -v gettext >/dev/null ||
    fail "gettext is not installed (Debian package gettext-base)"
  gettext -d libc "$1"
}

# Polls a condition ten times a second for at most $1 seconds.
wait_until() {
  local limit=$(($1 * 10))
  shift
  for ((i = 0; i < limit; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Starts a private X server, sets xvfb_pid and exports DISPLAY. Xvfb picks a
# free display number itself and writes it once it accepts connections, so
# parallel runs and other servers on this machine don't clash. Without
# -noreset the server resets whenever its last client leaves, and the next
# run's connection could arrive in the middle of that. Files go to $1.
start_xvfb() {
  local dir=$1
  command -v Xvfb >/dev/null || fail "Xvfb is not installed (Debian package xvfb)"
  Xvfb -displayfd 3 -screen 0 800x700x24 -nolisten tcp -noreset \
    3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  wait_until 20 test -s "$dir/display" ||
    fail "Xvfb did not start: $(cat "$dir/xvfb.log")"
  export DISPLAY=":$(cat "$dir/display")"
}

# Prints how to start the program $1: itself, or, where $2 names an emulator
# (qemu-user, for a build made for another machine), a script in the folder
# $3 that starts it through that emulator. The script replaces itself with
# the emulator, which runs the program in its own process: the process a
# test starts is the program's, to wait for, signal or time out.
runnable() {
  local program=$1 emulator=$2 dir=$3
  if [ -z "$emulator" ]; then
    echo "$program"
    return 0
  fi
  local script
  script="$dir/$(basename "$program")"
  printf '#!/bin/bash\nexec %q %q "$@"\n' "$emulator" "$program" >"$script"
  chmod +x "$script"
  echo "$script"
}

# The Wine loader to start programs with: the one ctest runs the build's
# programs with (QUORVANE_WINE), else wine from PATH.
wine=${QUORVANE_WINE:-wine}

# Starts Wine in WINEPREFIX on its own, its log in $1. Wine's background
# services inherit the output of whichever program starts them, and would
# otherwise hold a test's output files open.
start_wine() {
  local log=$1
  timeout 120 "$wine" wineboot -i >"$log" 2>&1 ||
    fail "Wine did not start: $(cat "$log")"
}

# Focuses the window with X id $1, presses Ctrl+C as a keyboard would, and
# checks that the clipboard then holds the text $2, less a final line end;
# with $3 "and-more", $2 followed by the rest of a line. Line ends are read
# as LF: Wine gives Windows' CR LF to X as that.
copy_lines_and_reason() {
  local id=$1 expected=$2 rest=${3:-}
  for tool in xdotool xclip; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
  done
  clipboard() { timeout 10 xclip -o -selection clipboard 2>/dev/null | tr -d '\r'; }
  copied() {
    local text
    text=$(clipboard)
    if [ "$rest" = and-more ]; then
      [[ $text == "$expected"?* && $text != *$'\n'"$expected"* ]] &&
        [[ ${text#"$expected"} != *$'\n'* ]]
    else
      [ "$text" = "$expected" ]
    fi
  }
  # Tried again: without a window manager the focus can go astray, and a key
  # can arrive before the program is ready for it.
  for ((try = 0; try < 5; try++)); do
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    sleep 0.3
    xdotool key --clearmodifiers ctrl+c
    wait_until 3 copied && return 0
  done
  fail "Ctrl+C copied '$(clipboard)', not '$expected'"
}

# Closes window $1 as a window manager would, waits up to $2 seconds for the
# program started in the background as app_pid to end (the caller's `dead`
# tells), and checks that it exits with status $3 after $4 (a failed run,
# say). Uses the caller's X helper, x_window.
close_window_expecting() {
  local id=$1 limit=$2 expected=$3 after=$4 status=0
  timeout 30 "$x_window" close "$id" || fail "cannot close the window"
  wait_until "$limit" dead ||
    fail "the program did not end when its window was closed"
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" = "$expected" ] ||
    fail "exit status $status after $after, not $expected"
}

# Waits up to $1 seconds for the program started in the background as
# app_pid to end by itself after a run with --labels-only on a listing whose
# assembler is not recognised, and checks that it exits with 0, that the map
# $2 is the caller's expected_map, that stderr ($work/err) holds only the
# note naming the listing as $3, and that no window titled $title is left.
# Uses the caller's `dead` and X helper, x_window.
expect_unrecognised_labels_only_run() {
  local limit=$1 map=$2 shown=$3 status=0
  wait_until "$limit" dead ||
    fail "the window did not close after a successful run with --labels-only"
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" = 0 ] ||
    fail "exit status $status with --labels-only: $(cat "$work/err")"
  cmp "$expected_map" "$map" || fail "$(basename "$map") differs from $expected_map"
  printf '%s\n' "quorvane: note: the assembler that wrote '$shown' was not recognised; the map holds every label line, as without --labels-only" >"$work/expected_err"
  diff -u "$work/expected_err" "$work/err" >&2 ||
    fail "stderr differs with --labels-only on an unknown listing"
  [ "$(timeout 30 "$x_window" count "$title")" = 0 ] ||
    fail "a window titled '$title' is left after --labels-only"
}
