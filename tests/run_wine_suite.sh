#!/usr/bin/env bash
# Runs the ctest suite of a Windows build under Wine, in a prefix of its own
# inside the build folder: a 64-bit one (win64) or a 32-bit-only one (win32).
# Wine's first start in a new prefix leaves background services running that
# would hold on to the output of whichever program started them, so it is
# started once here on its own. Its server is kept up for the whole suite:
# left to itself it ends a few seconds after its last program, and a test
# starting just then loses its connection to it.
#
# Wine stores a Windows file name in the character set of the locale, so the
# tests of paths such as C:\Проекты need a UTF-8 one: a bare machine has none
# set.
#
#   tests/run_wine_suite.sh BUILD_DIR win64|win32 JOBS
set -uo pipefail

build=$1 arch=$2 jobs=$3
export WINEPREFIX=$(cd "$build" && pwd)/wineprefix WINEARCH=$arch
export WINEDEBUG=-all LC_ALL=C.UTF-8
# Newer Wine tries a Wayland display first and, where the session has no
# runtime folder (a build machine, a chroot), says so on the stderr of
# whichever program it starts for: an empty private one keeps it quiet.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$(cd "$build" && pwd)/xdg-runtime
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
# A prefix made for the other architecture cannot be used; make it again.
if [ -f "$WINEPREFIX/system.reg" ] &&
  ! grep -q "^#arch=$arch\$" "$WINEPREFIX/system.reg"; then
  rm -rf "$WINEPREFIX"
fi
# The loader the build's tests run under, as its toolchain file found it.
loader=$(sed -n 's/^QUORVANE_WINE:FILEPATH=//p' "$build/CMakeCache.txt")
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null
wineserver -p || exit 1
"${loader:-wine}" wineboot -i >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure -j "$jobs"
status=$?
wineserver -k
exit $status
