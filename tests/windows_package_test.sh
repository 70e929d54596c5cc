#!/usr/bin/env bash
# Packs the 64-bit Windows build as a zip and the one installer for both
# architectures, checks the zip, then, under Wine in a 64-bit prefix and in a
# 32-bit one (WINEARCH=win32) of their own, installs silently, checks that the
# programs installed are those of the system's architecture, the files, the
# Apps and Features entry, "Open with" and PATH, converts a listing with the
# installed quorvane-cli found on PATH and with the "Open with" command,
# installs again on top, uninstalls silently as Apps and Features would, and
# checks that all of it is gone while what other programs registered for .lst
# stays. Last, system PATHs too long to change safely must come through an
# install and an uninstall unchanged. The registry is read and written in the
# view the installer means: the 64-bit one on 64-bit Windows.
#
# The installer is a 32-bit program, so that it starts on either system.
# Where the kernel cannot run 32-bit programs, nothing 32-bit runs under Wine
# either: the same installer script is then built as a 64-bit program and
# tried in the 64-bit prefix only, and the test reports itself skipped (exit
# status 77) when that passes, as the installer shipped was not tried.
#
# Arguments: BUILD_DIR VERSION LISTING EXPECTED_MAP WORK_DIR
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

build=$1 version=$2 listing=$3 expected_map=$4 work=$5
name=quorvane-$version-win64 setup=quorvane-$version-setup

for tool in cpack makensis unzip "$wine" wineserver; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
rm -rf "$work"
mkdir -p "$work"

# cpack writes what it packs into -B, so the build folder keeps only its own.
for generator in ZIP NSIS; do
  cpack -G "$generator" --config "$build/CPackConfig.cmake" -B "$work/packages" \
    >"$work/cpack-$generator.log" 2>&1 ||
    fail "cpack -G $generator: $(cat "$work/cpack-$generator.log")"
done
zip=$work/packages/$name.zip installer=$work/packages/$setup.exe
[ -f "$zip" ] || fail "no $name.zip"
[ -f "$installer" ] || fail "no $setup.exe"

contents=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
[ "$contents" = "LICENSE.txt README.txt quorvane-cli.exe quorvane.exe " ] ||
  fail "$name.zip holds: $contents"
for text in README.txt LICENSE.txt; do
  unzip -p "$zip" "$text" >"$work/$text"
  [ -s "$work/$text" ] || fail "$text is empty"
  [ "$(grep -c '' "$work/$text")" = "$(grep -c $'\r$' "$work/$text")" ] &&
    [ "$(tail -c 1 "$work/$text")" = "" ] ||
    fail "$text has a line not ending in CR LF"
done
grep -q 'Permission is hereby granted' "$work/LICENSE.txt" ||
  fail "LICENSE.txt does not hold the license"


# The machine a program is built for, from its PE header: 8664 or 014c.
pe_machine() {
  local header
  header=$(od -An -t u4 -j 60 -N 4 "$1" | tr -d ' ')
  od -An -t x2 -j $((header + 4)) -N 2 "$1" | tr -d ' '
}

# Installs, uses and uninstalls in a new prefix of architecture $1 (win64 or
# win32).
try_installer() {
  local arch=$1 wine=$wine view machine
  echo "In a $arch prefix:"
  rm -f "$work/good.map" "$work/opened.map"
  prefix=$work/prefix-$arch
  export WINEPREFIX=$prefix WINEARCH=$arch WINEDEBUG=-all
  if [ "$arch" = win64 ]; then
    view=/reg:64 machine=8664
  else
    # The 64-bit loader cannot start a 32-bit prefix.
    wine=wine view=/reg:32 machine=014c
  fi
  # No offer to install Mono or Gecko, which would wait for a click, and no
  # menu entries or file types copied into this machine's own desktop.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset DISPLAY WAYLAND_DISPLAY
  cleanup() {
    # Only this prefix's server and its processes: other tests use their own.
    timeout 20 wineserver -k 2>/dev/null || true
  }
  trap cleanup EXIT
  # The server is kept running for the many short runs below.
  mkdir -p "$prefix"
  wineserver -p || fail "cannot start wineserver"
  start_wine "$work/wineboot.log"

  # Runs reg.exe with arguments $@ in the registry view the installer uses,
  # its output in $work/reg.out and $work/reg.err, its messages in English.
  # Returns 0 when what was asked for is there, 1 when reg says it is not. A
  # reg that could not start or lost its server (any other status, or 1
  # without that message) is tried again, and the test fails if it never
  # answers: a missing value is only ever reg's own answer.
  reg_run() {
    local status try
    for ((try = 0; try < 3; try++)); do
      status=0
      LC_ALL=C.UTF-8 timeout 30 "$wine" reg "$@" $view >"$work/reg.out" 2>"$work/reg.err" ||
        status=$?
      [ "$status" = 0 ] && return 0
      # reg writes its messages to stdout when that is not a console.
      [ "$status" = 1 ] && grep -qi 'unable to find' "$work/reg.out" && return 1
      echo "reg $* ended with status $status: $(cat "$work/reg.out" "$work/reg.err" | tr -d '\r')" >&2
      sleep 1
    done
    fail "reg $* did not answer"
  }
  has_key() { reg_run query "$1"; }
  # The data of value $2 of key $1 (the default value if $2 is empty); fails
  # when there is no such value.
  reg_value() {
    if [ -n "$2" ]; then
      reg_run query "$1" /v "$2" || return 1
    else
      reg_run query "$1" /ve || return 1
    fi
    tr -d '\r' <"$work/reg.out" | sed -n 's/^    .*    REG_[A-Z_]*    //p' | head -n 1
  }
  # The data of a value the installer wrote, as reg_value gives it. One
  # missing on the first reading is read again for a few seconds before the
  # test gives up: once in a long while, under load, a value the installer
  # wrote was not found in Wine's registry right after it ended.
  written_value() {
    local tries=0
    until reg_value "$1" "$2"; do
      ((++tries < 5)) ||
        fail "no value '$2' in $1; what its parent holds: $(
          reg_run query "${1%\\*}" /s && tr -d '\r' <"$work/reg.out")"
      sleep 1
    done
    ((tries == 0)) || echo "value '$2' in $1 found at try $((tries + 1))" >&2
  }
  expect_value() {
    local data
    data=$(written_value "$1" "$2") || exit 1
    [ "$data" = "$3" ] || fail "$1 '$2' is '$data', not '$3'"
  }
  expect_no_value() {
    ! reg_value "$1" "$2" >/dev/null || fail "value '$2' left in $1"
  }
  set_path() {
    reg_run add "$environment" /v Path /t REG_EXPAND_SZ /d "$1" /f ||
      fail "cannot set PATH"
  }
  run_installer() {
    timeout 120 "$wine" "$installer" /S >"$work/install.log" 2>&1 ||
      fail "silent install failed: $(cat "$work/install.log")"
  }
  # Runs what Apps and Features runs for a silent uninstall. The uninstaller
  # starts a copy of itself and returns at once; the copy removes the folder.
  run_uninstaller() {
    local quiet exe
    quiet=$(written_value "$uninstall_key" QuietUninstallString) || exit 1
    [[ $quiet =~ ^\"([^\"]+)\"\ /S$ ]] || fail "QuietUninstallString is '$quiet'"
    exe=${BASH_REMATCH[1]}
    timeout 120 "$wine" "$exe" /S >"$work/uninstall.log" 2>&1 ||
      fail "silent uninstall failed: $(cat "$work/uninstall.log")"
    wait_until 60 uninstalled ||
      fail "the uninstaller did not finish: $(ls "$program_dir" 2>&1)"
  }
  uninstalled() { [ ! -e "$program_dir" ] && ! has_key "$uninstall_key"; }

  program_dir="$prefix/drive_c/Program Files/Quorvane"
  start_menu_link="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quorvane converter.lnk"
  install_dir='C:\Program Files\Quorvane'
  uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane'
  environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
  classes='HKLM\Software\Classes'
  application="$classes\\Applications\\quorvane.exe"
  progid=Quorvane.AssemblerFile
  open_command="\"$install_dir\\quorvane.exe\" \"%1\""

  # What another program registered for listings; the install must not take it.
  reg_run add "$classes\\.lst" /ve /d txtfile /f &&
    reg_run add "$classes\\.lst\\OpenWithProgids" /v Other.Listing /d "" /f ||
    fail "cannot register the other program"
  path_before=$(reg_value "$environment" Path) || fail "no system PATH"

  run_installer
  for f in quorvane.exe quorvane-cli.exe README.txt LICENSE.txt Uninstall.exe; do
    [ -f "$program_dir/$f" ] || fail "not installed: $f"
  done
  for f in quorvane.exe quorvane-cli.exe; do
    [ "$(pe_machine "$program_dir/$f")" = "$machine" ] ||
      fail "$f installed in a $arch prefix is for machine $(pe_machine "$program_dir/$f")"
  done
  grep -qaF "$install_dir\\quorvane.exe" "$start_menu_link" ||
    fail "no Start menu entry for quorvane.exe"
  expect_value "$uninstall_key" DisplayName "Quorvane converter"
  expect_value "$uninstall_key" DisplayVersion "$version"
  expect_value "$uninstall_key" UninstallString "\"$install_dir\\Uninstall.exe\""
  expect_value "$application\\shell\\open\\command" "" "$open_command"
  expect_value "$application\\SupportedTypes" .lst ""
  expect_value "$application\\SupportedTypes" .asm ""
  expect_value "$classes\\$progid\\shell\\open\\command" "" "$open_command"
  for type in .lst .asm; do
    expect_value "$classes\\$type\\OpenWithProgids" "$progid" ""
  done
  expect_value "$classes\\.lst" "" txtfile
  expect_value "$classes\\.lst\\OpenWithProgids" Other.Listing ""
  expect_value "$environment" Path "$path_before;$install_dir"

  # A build script's call: quorvane-cli by name, found on the new PATH.
  windows_work='Z:'${work//\//\\}
  cp "$listing" "$work/good.lst"
  timeout 60 "$wine" cmd /c quorvane-cli "$windows_work\good.asm" \
    >"$work/cli.out" 2>"$work/cli.err" ||
    fail "quorvane-cli on PATH failed: $(cat "$work/cli.out" "$work/cli.err")"
  cmp "$expected_map" "$work/good.map" || fail "good.map differs from $expected_map"

  # What Explorer runs for "Open with": the command above, %1 the chosen file.
  cp "$listing" "$work/opened.lst"
  timeout 60 "$wine" "$install_dir\quorvane.exe" "$windows_work\opened.lst" \
    >"$work/open.out" 2>"$work/open.err" ||
    fail "Open with failed: $(cat "$work/open.out" "$work/open.err")"
  cmp "$expected_map" "$work/opened.map" || fail "opened.map differs from $expected_map"

  # Again on top: the earlier install makes way, PATH names the folder once.
  run_installer
  [ -f "$program_dir/quorvane-cli.exe" ] || fail "reinstall left no quorvane-cli.exe"
  expect_value "$environment" Path "$path_before;$install_dir"

  run_uninstaller
  [ ! -e "$start_menu_link" ] || fail "Start menu entry left"
  for key in "$uninstall_key" "$application" "$classes\\$progid" "$classes\\.asm"; do
    ! has_key "$key" || fail "key left: $key"
  done
  expect_no_value "$classes\\.lst\\OpenWithProgids" "$progid"
  expect_value "$classes\\.lst" "" txtfile
  expect_value "$classes\\.lst\\OpenWithProgids" Other.Listing ""
  expect_value "$environment" Path "$path_before"

  # A PATH the installer could not read whole (1100 characters), and one that
  # adding the folder would make too long (1010): both stay exactly as they are.
  long_path() {
    local path=$1
    while [ ${#path} -lt "$2" ]; do path+=';C:\Tools\bin'; done
    printf '%s' "${path:0:$2}"
  }
  for length in 1100 1010; do
    set_path "$(long_path "$path_before" "$length")"
    run_installer
    [ -f "$program_dir/quorvane-cli.exe" ] || fail "PATH of $length: not installed"
    expect_value "$environment" Path "$(long_path "$path_before" "$length")"
    run_uninstaller
    expect_value "$environment" Path "$(long_path "$path_before" "$length")"
  done

  # A PATH that grew too long after the install keeps the folder's entry
  # rather than being cut short by the uninstaller.
  set_path "$path_before"
  run_installer
  expect_value "$environment" Path "$path_before;$install_dir"
  set_path "$(long_path "$path_before;$install_dir" 1100)"
  run_uninstaller
  expect_value "$environment" Path "$(long_path "$path_before;$install_dir" 1100)"
  timeout 20 wineserver -k 2>/dev/null || true
}

if bash "$(dirname "$0")/runs_32bit_code.sh" "$work"; then
  try_installer win64
  try_installer win32
  echo "PASS"
else
  echo "This kernel cannot run 32-bit programs such as the installer:" \
    "trying its script built as a 64-bit program, in a win64 prefix only"
  cpack -G NSIS -D CPACK_QUORVANE_INSTALLER_TARGET=amd64-unicode \
    --config "$build/CPackConfig.cmake" -B "$work/packages-amd64" \
    >"$work/cpack-NSIS-amd64.log" 2>&1 ||
    fail "cpack -G NSIS for amd64: $(cat "$work/cpack-NSIS-amd64.log")"
  installer=$work/packages-amd64/$setup.exe
  try_installer win64
  echo "SKIP: the 32-bit installer and the win32 prefix were not tried"
  exit 77
fi
