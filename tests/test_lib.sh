# Helpers shared by the end-to-end test scripts; sourced, not run.

fail() {
  echo "FAIL: $*" >&2
  exit 1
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
