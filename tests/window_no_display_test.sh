#!/usr/bin/env bash
# Runs the window program where the display it is told about does not answer:
# an X display number no server listens on, and a Wayland socket name with no
# compositor behind it. Each must do the console run: the progress lines on
# stdout, the map written, the exit status of the run, and on stderr one line
# saying no display answered (and the diagnostic of a failed run).
#
# Arguments: QUORVANE LISTING EXPECTED_MAP WORK_DIR [EMULATOR]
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
echo "PASS"
