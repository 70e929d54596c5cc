#!/usr/bin/env bash
# Makes this machine run arm64 Linux programs as if they were its own, as a
# root of arm64 Debian needs: qemu-user-static registered with the kernel's
# binfmt_misc, with the emulator opened at registration (flag F), so that it
# also serves inside a chroot that has no emulator of its own. Mounts
# binfmt_misc and enables the registration that qemu-user-static ships
# (through binfmt-support) where either is missing, then runs a tiny arm64
# program to see that it works: a registration can be there and still do
# nothing (a container whose kernel keeps binfmt_misc to itself).
#
#   tests/arm64_binfmt.sh [FOLDER]
#
# Exits 0 if arm64 programs run; else says why in one line on stderr and
# exits 1. The test program is written to FOLDER (default TMPDIR or /tmp),
# which must allow running programs.
set -u
binfmt=/proc/sys/fs/binfmt_misc
why() {
  echo "$*" >&2
  exit 1
}

if [ ! -e "$binfmt/status" ]; then
  mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null ||
    why "binfmt_misc is not mounted, and cannot be mounted here"
fi
if [ -e "$binfmt/qemu-aarch64" ]; then
  grep -qx enabled "$binfmt/qemu-aarch64" ||
    echo 1 >"$binfmt/qemu-aarch64" 2>/dev/null ||
    why "the binfmt_misc entry qemu-aarch64 is disabled and cannot be enabled"
else
  command -v update-binfmts >/dev/null ||
    why "update-binfmts is not installed (Debian package binfmt-support)"
  update-binfmts --enable qemu-aarch64 >/dev/null 2>&1 ||
    why "qemu-aarch64 cannot be registered with binfmt_misc (is qemu-user-static installed?)"
fi
grep -qx enabled "$binfmt/qemu-aarch64" 2>/dev/null ||
  why "the binfmt_misc entry qemu-aarch64 is not enabled"
grep -q '^flags:.*F' "$binfmt/qemu-aarch64" ||
  why "qemu-aarch64 is registered without flag F, so it cannot run in a chroot"

program=$(mktemp "${1:-${TMPDIR:-/tmp}}/quorvane-arm64-XXXXXX") ||
  why "cannot write a test program"
trap 'rm -f "$program"' EXIT
{
  # ELF header: 64-bit, little-endian, an executable for AArch64, entered at
  # 0x400078, one program header right after this header.
  printf '\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  printf '\x02\x00\xb7\x00\x01\x00\x00\x00'
  printf '\x78\x00\x40\x00\x00\x00\x00\x00'
  printf '\x40\x00\x00\x00\x00\x00\x00\x00'
  printf '\x00\x00\x00\x00\x00\x00\x00\x00'
  printf '\x00\x00\x00\x00\x40\x00\x38\x00\x01\x00\x00\x00\x00\x00\x00\x00'
  # Program header: the whole file of 132 bytes loaded at 0x400000, readable
  # and executable.
  printf '\x01\x00\x00\x00\x05\x00\x00\x00'
  printf '\x00\x00\x00\x00\x00\x00\x00\x00'
  printf '\x00\x00\x40\x00\x00\x00\x00\x00\x00\x00\x40\x00\x00\x00\x00\x00'
  printf '\x84\x00\x00\x00\x00\x00\x00\x00\x84\x00\x00\x00\x00\x00\x00\x00'
  printf '\x00\x10\x00\x00\x00\x00\x00\x00'
  # mov x0, #42; mov x8, #93 (exit); svc #0
  printf '\x40\x05\x80\xd2\xa8\x0b\x80\xd2\x01\x00\x00\xd4'
} >"$program"
chmod +x "$program"
"$program" 2>/dev/null
status=$?
[ "$status" = 42 ] ||
  why "an arm64 program does not run through binfmt_misc (exit status $status)"
