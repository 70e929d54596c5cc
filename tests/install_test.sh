#!/usr/bin/env bash
# Installs the .deb where users install it, in the manner of Debian's
# piuparts: in a fresh minimal Debian root made by debootstrap, with
# --no-install-recommends, so that only what the package declares is there.
# It then converts a listing with quorvane-cli, with quorvane on an X server
# (a window, which closes itself) and with quorvane where there is no display
# (the console run), removes and purges the package, and checks that nothing
# of it is left. Needs root (chroot, mount) and the Debian mirror.
#
# The root is of the package's architecture. One of another architecture than
# this machine's (arm64 on amd64) is made in debootstrap's two stages: the
# packages unpacked here, then configured inside the root, where its programs
# run under qemu-user-static through binfmt_misc (tests/arm64_binfmt.sh sees
# to that for arm64); everything after that runs there the same way.
#
# Arguments: SUITE DEB LISTING EXPECTED_MAP
# DEBIAN_MIRROR names another mirror than deb.debian.org.
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

suite=$1 deb=$2 listing=$3 expected_map=$4
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

for tool in debootstrap chroot mount dpkg-deb; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[ "$(id -u)" = 0 ] || fail "needs root, for chroot"

# Nothing is kept between runs: every run starts from a fresh root.
scratch=$(mktemp -d "${TMPDIR:-/var/tmp}/quorvane-install-$suite.XXXXXX")
root=$scratch/root
log=$scratch/log
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  mountpoint -q "$root/proc" && umount "$root/proc"
  rm -rf "$scratch"
  return 0
}
trap cleanup EXIT

in_root() {
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive XDG_RUNTIME_DIR=/tmp/runtime \
    "$@"
}
apt_in_root() {
  in_root apt-get -y -q -o Dpkg::Use-Pty=0 --no-install-recommends "$@" \
    >>"$log" 2>&1 || fail "$label: apt-get $*: $(tail -n 30 "$log")"
}

arch=$(dpkg-deb -f "$deb" Architecture)
label="$suite ($arch)"
echo "$label: debootstrap from $mirror"
if [ "$arch" = "$(dpkg --print-architecture)" ] || [ "$arch" = all ]; then
  debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$log" 2>&1 ||
    fail "$label: debootstrap failed: $(tail -n 30 "$log")"
else
  debootstrap --foreign --arch="$arch" --variant=minbase "$suite" "$root" \
    "$mirror" >"$log" 2>&1 ||
    fail "$label: debootstrap failed: $(tail -n 30 "$log")"
  chroot "$root" /debootstrap/debootstrap --second-stage >>"$log" 2>&1 ||
    fail "$label: debootstrap's second stage failed: $(tail -n 30 "$log")"
fi
mount -t proc proc "$root/proc"
mkdir -p "$root/tmp/work"
mkdir -m 700 "$root/tmp/runtime"
cp "$deb" "$root/tmp/work/"
cp "$listing" "$root/tmp/work/good.lst"
apt_in_root update
apt_in_root install "/tmp/work/$(basename "$deb")"
version=$(dpkg-deb -f "$deb" Version)
[ "$(in_root dpkg-query -W -f '${Version}' quorvane)" = "$version" ] ||
  fail "$label: quorvane $version is not installed"

# Qt loads its platform plugin only at start, so dpkg never checked that its
# libraries are there.
missing=$(in_root sh -c 'ldd /usr/bin/quorvane \
  /usr/lib/*/qt6/plugins/platforms/libqxcb.so' | grep 'not found' || true)
[ -z "$missing" ] || fail "$label: libraries missing: $missing"

lines="PASS 1 >>>>>>>>>>>>>
 Loading /tmp/work/good.lst
 Output: /tmp/work/good.map"

# Runs "$@" in the root, then checks its exit status 0, its output ($1 the
# expected stdout) and the map.
check_run() {
  local name=$1 expected_out=$2 status=0
  shift 2
  rm -f "$root/tmp/work/good.map"
  in_root timeout 60 "$@" /tmp/work/good.asm >"$scratch/out" 2>"$scratch/err" ||
    status=$?
  [ "$status" = 0 ] ||
    fail "$label: $name: exit status $status: $(cat "$scratch/err")"
  [ "$(cat "$scratch/out")" = "$expected_out" ] ||
    fail "$label: $name: stdout: $(cat "$scratch/out")"
  cmp -s "$expected_map" "$root/tmp/work/good.map" ||
    fail "$label: $name: good.map differs"
}
check_run "quorvane-cli" "$lines" quorvane-cli
check_run "quorvane without a display" "$lines" quorvane

# The X server is the test's tool, installed after the package so that it
# cannot bring in what the package failed to declare.
apt_in_root install xvfb
chroot "$root" Xvfb -displayfd 3 -screen 0 800x700x24 -nolisten tcp \
  3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
wait_until 20 test -s "$scratch/display" ||
  fail "$label: Xvfb did not start: $(cat "$scratch/xvfb.log")"
# Shown in a window, the lines are not printed; a window program that fell
# back to the console would print them.
check_run "quorvane on X" "" env DISPLAY=":$(cat "$scratch/display")" quorvane
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""

dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' >"$scratch/contents"
apt_in_root remove quorvane
# A package without configuration files is gone from dpkg once removed; dpkg
# then ignores the purge.
in_root dpkg --purge quorvane >>"$log" 2>&1 ||
  fail "$label: dpkg --purge quorvane: $(tail -n 30 "$log")"
status=$(in_root dpkg-query -W -f '${db:Status-Abbrev}' quorvane 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = "un " ] ||
  fail "$label: still known to dpkg after purge: '$status'"
# Folders the system shares (/usr/bin) stay; every file and every folder of
# the package's own goes.
left=""
while read -r path; do
  path=${path%/}
  [ -e "$root$path" ] || [ -L "$root$path" ] || continue
  [ -d "$root$path" ] && [ ! -L "$root$path" ] &&
    [ "$(basename "$path")" != quorvane ] && continue
  left="$left $path"
done <"$scratch/contents"
[ -z "$left" ] || fail "$label: left after purge:$left"
echo "$label: installed, converted (console, window, no display), purged"
