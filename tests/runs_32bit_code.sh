#!/usr/bin/env bash
# Exits 0 if this machine's kernel runs 32-bit x86 programs, as Wine's 32-bit
# half needs. Asking is not enough (a kernel may be built without it, or have
# it switched off), so a program of a dozen instructions' worth is run: a
# 32-bit Linux program that exits with status 42. It is written to the
# folder $1 (default TMPDIR or /tmp), which must allow running programs.
#
#   tests/runs_32bit_code.sh [FOLDER]
set -u
program=$(mktemp "${1:-${TMPDIR:-/tmp}}/quorvane-i386-XXXXXX") || exit 1
trap 'rm -f "$program"' EXIT
{
  # ELF header: 32-bit, little-endian, an executable for i386, entered at
  # 0x08048054, one program header right after this header.
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  printf '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08'
  printf '\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  printf '\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00'
  # Program header: the whole file of 96 bytes loaded at 0x08048000, readable
  # and executable.
  printf '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08'
  printf '\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00'
  # mov eax, 1 (exit); mov ebx, 42; int 0x80
  printf '\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80'
} >"$program"
chmod +x "$program"
"$program" 2>/dev/null
[ $? = 42 ]
