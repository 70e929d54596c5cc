#!/usr/bin/env bash
# The stack analysis end to end: the small programs in stack/ are assembled
# with avra, and the memory report of each listing must give the bound
# worked out by hand at the top of the program. The programs that run are
# also run in simavr, whose deepest stack must be that same figure: the
# simulator checks the hand's working, the analysis is checked against both.
# Each of the other programs has one thing that keeps its stack from being
# bounded, and the report must name it, at the listing line the program
# marks "<-- the reason's line" (the first code line from there on: avra
# lists a .dw's word on the line after it).
#
# --check-stack is then checked on some of them: exit status 3 and a
# one-line reason where the stack is not bounded or does not fit in the
# SRAM the variables leave, 0 where it fits, to the last byte too; the map
# and the report are written either way, as without the option.
#
# Arguments: QUORVANE_CLI STACK_SIM WORK_DIR
# STACK_SIM is the tests' own simavr harness (stack_sim.cpp), built where
# simavr's library is installed. Skipped (status 77) where avra is not
# installed or the harness not built.
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

cli=$1 sim=$2 work=$3
programs=$(cd "$(dirname "$0")/stack" && pwd)

if ! command -v avra >/dev/null; then
  echo "SKIP: avra is not installed (Debian package avra)"
  exit 77
fi
if [ -z "$sim" ] || [ ! -x "$sim" ]; then
  echo "SKIP: no simavr harness (Debian package libsimavr-dev builds it)"
  exit 77
fi
command -v python3 >/dev/null ||
  fail "python3 is not installed (Debian package python3)"
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# Bounded programs, each run in simavr too. PART is simavr's name for the
# part; BOUND and RETURN (the bytes of a return address) in
# bytes; then the entries, each VECTOR@SLOT:HANDLER:DEPTH:PATH, with the
# slot's word address, the label the handler starts at, its depth (a
# handler's with the return address the interrupt pushes) and the labels
# of its deepest chain of calls. stack_full_plus is stack_full with one
# byte more of variables, made below: the same bound, one byte less free.
bounded=(
  "nested_calls      atmega328p 9  2 0@0:start:9:sub_a,sub_b,sub_c"
  "skip_two_words    atmega328p 7  2 0@0:start:7:deep,leaf"
  "timer_interrupt   attiny2313 9  2 0@0:start:4:wait_tick 1@1::2: \
                                     6@6:timer0_ovf:5:"
  "nested_calls_2560 atmega2560 17 3 0@0:start:12:sub_a,sub_b,sub_c \
                                     23@46:timer0_ovf:5:"
  "stack_full        attiny2313 6  2 0@0:start:6:fill"
  "stack_full_plus   attiny2313 6  2 0@0:start:6:fill"
)

# Programs whose stack is not bounded, and the words of the one reason the
# report must give. LINE "marked" is the line the program marks, "none"
# where no one line shows the reason (line 0 or null in the report).
unbounded=(
  "icall              marked indirect call (icall)"
  "ijmp               marked indirect jump (ijmp)"
  "eicall             marked indirect call (eicall)"
  "eijmp              marked indirect jump (eijmp)"
  "recursion          marked recursion: sub_a -> sub_b -> sub_a"
  "two_depths         marked reached with stack depths 1 and 2"
  "ret_unbalanced     marked ret with the stack not back where its subroutine began"
  "reti_unbalanced    marked reti with the stack not back where its handler began"
  "ret_main           marked ret on the main program's level"
  "no_code_target     marked to 0x0040, where no code is listed"
  "no_instruction     marked a word that is no instruction"
  "two_words          marked two different words listed for 0x0010"
  "no_code_at_0       none   no code at address 0"
  "sp_outside_startup marked stack pointer written outside start-up"
  "sei_in_handler     marked sets the I flag in a handler"
  "part_unknown       none   part not known"
)

cp "$programs"/*.asm .
sed 's/^buffer: \.byte 122$/buffer: .byte 123/' stack_full.asm \
  >stack_full_plus.asm
cmp -s stack_full.asm stack_full_plus.asm &&
  fail "stack_full.asm no longer holds the line stack_full_plus changes"

for asm in *.asm; do
  name=${asm%.asm}
  avra -l "$name.lst" "$asm" >"$name.avra.out" 2>&1 ||
    fail "avra failed on $asm: $(cat "$name.avra.out")"
  [ -s "$name.lst" ] || fail "avra wrote no listing of $asm"
done

# simavr first: a program that does not reach its figure, or goes past it,
# says the working at its top is wrong, whatever the analysis says.
for row in "${bounded[@]}"; do
  read -r name part bound _ <<<"$row"
  deepest=$("$sim" "$part" "$name.hex" 1000000 2>"$name.sim.err") ||
    fail "$name: the simavr harness failed: $(cat "$name.sim.err")"
  [ "$deepest" -le "$bound" ] ||
    fail "$name: simavr's stack went $deepest bytes deep, past the bound $bound"
  [ "$deepest" = "$bound" ] ||
    fail "$name: simavr's stack went $deepest bytes deep, not the bound $bound"
done

# Reads a report back and compares its "stack" with what the table says.
cat >check.py <<'EOF'
import json
import sys


def fail(problems):
    print("; ".join(problems))
    sys.exit(1)


def listed_at(lines, number):
    """The word address the listing's line `number` lists code at, or None."""
    if not 1 <= number <= len(lines) or not lines[number - 1].startswith("C:"):
        return None
    return int(lines[number - 1][2:8], 16)


def labelled(lines, number, label):
    """Whether `label` stands at the code of line `number`: on that line, or
    alone on a line above it with no code between."""
    for index in range(number - 1, -1, -1):
        if index < number - 1 and lines[index].startswith("C:"):
            return False
        if f"{label}:" in lines[index]:
            return True
    return False


mode, report_path, listing_path = sys.argv[1:4]
with open(report_path, encoding="utf-8") as f:
    report = json.load(f)
with open(listing_path, encoding="utf-8", errors="replace") as f:
    lines = f.read().splitlines()
stack = report.get("stack")
if not isinstance(stack, dict):
    fail(["the report has no \"stack\" object"])
problems = []


def expect(what, got, wanted):
    if got != wanted:
        problems.append(f"{what} is {json.dumps(got)}, not {json.dumps(wanted)}")


if mode == "bounded":
    bound, return_address = int(sys.argv[4]), int(sys.argv[5])
    expect("bound", stack.get("bound"), bound)
    expect("return_address", stack.get("return_address"), return_address)
    expect("reasons", stack.get("reasons"), [])
    sram = [s for s in report.get("segments", []) if s.get("name") == ".DSEG"]
    free = sram[0].get("free") if sram else None
    expect("free (the .DSEG segment's)", stack.get("free"), free)
    if isinstance(free, int):
        expect("margin", stack.get("margin"), free - bound)
    # A handler without a label may give "" or null; a step without one
    # shows as "?", every step of the table's paths having one.
    entries = sorted(stack.get("entries") or [],
                     key=lambda e: e.get("vector", -1))
    got = [f"{e.get('vector')}@{e.get('address')}:{e.get('handler') or ''}:"
           f"{e.get('depth')}:" + ",".join(s.get("label") or "?"
                                           for s in e.get("path") or [])
           for e in entries]
    expect("entries", got, sys.argv[6:])
    for e in entries:
        expect(f"vector {e.get('vector')}'s reasons", e.get("reasons"), [])
        if e.get("vector") == 0:
            expect("vector 0's name", e.get("name"), "RESET")
        for step in e.get("path") or []:
            line, label = step.get("line", 0), step.get("label") or ""
            if (listed_at(lines, line) != step.get("address")
                    or label and not labelled(lines, line, label)):
                problems.append(f"the path's {label} gives line {line} and "
                                f"address {step.get('address')}, where the "
                                "listing does not start it")
else:
    line, phrase = int(sys.argv[4]), sys.argv[5]
    expect("bound", stack.get("bound"), None)
    expect("margin", stack.get("margin"), None)
    reasons = stack.get("reasons") or []
    if len(reasons) != 1 or phrase not in reasons[0].get("text", ""):
        problems.append(f"the reasons are {json.dumps(reasons)}, not one "
                        f"saying \"{phrase}\"")
    elif line > 0:
        expect("the reason's line", reasons[0].get("line"), line)
        expect("the reason's address", reasons[0].get("address"),
               listed_at(lines, line))
    elif reasons[0].get("line") not in (0, None):
        problems.append(f"the reason gives line {reasons[0].get('line')}, "
                        "where no one line shows it")
if problems:
    fail(problems)
EOF

# Runs the analysis on program $1's listing: X.map and X.json.
analyse() {
  local name=$1 status=0
  "$cli" --memory="$name.json" --listing "$name.lst" -o "$name.map" \
    >"$name.out" 2>"$name.err" || status=$?
  [ "$status" = 0 ] || fail "$name: exit status $status: $(cat "$name.err")"
  [ -s "$name.json" ] || fail "$name: no report written"
}

for row in "${bounded[@]}"; do
  read -r name _ bound return_address entries <<<"$row"
  analyse "$name"
  # shellcheck disable=SC2086  # the entries are words of their own
  result=$(python3 check.py bounded "$name.json" "$name.lst" "$bound" \
    "$return_address" $entries 2>&1) || fail "$name: $result"
done

for row in "${unbounded[@]}"; do
  read -r name where phrase <<<"$row"
  analyse "$name"
  line=0
  if [ "$where" = marked ]; then
    line=$(awk '/<-- the reason.s line/ { marked = 1 }
                marked && /^C:/ { print NR; exit }' "$name.lst")
    [ -n "$line" ] || fail "$name: the listing has no code at the marked line"
  fi
  result=$(python3 check.py unbounded "$name.json" "$name.lst" "$line" \
    "$phrase" 2>&1) || fail "$name: $result"
done

# --check-stack: program, the exit status wanted, and words its one line
# on stderr must hold (none where only its being one line is checked).
check_stack_cases=(
  "nested_calls    0"
  "stack_full      0"
  "stack_full_plus 3"
  "icall           3 indirect call (icall)"
)
for row in "${check_stack_cases[@]}"; do
  read -r name wanted phrase <<<"$row"
  status=0
  "$cli" --check-stack --memory="$name.checked.json" --listing "$name.lst" \
    -o "$name.checked.map" >"$name.checked.out" 2>"$name.checked.err" ||
    status=$?
  [ "$status" = "$wanted" ] ||
    fail "$name: --check-stack exit status $status, not $wanted: $(cat "$name.checked.err")"
  if [ "$wanted" = 0 ]; then
    [ ! -s "$name.checked.err" ] ||
      fail "$name: stderr with --check-stack: $(cat "$name.checked.err")"
  else
    if [ "$(wc -l <"$name.checked.err")" != 1 ] ||
      [ -z "$(tr -d '\n' <"$name.checked.err")" ]; then
      fail "$name: --check-stack's stderr is not one line: $(cat "$name.checked.err")"
    fi
    grep -qF -- "$phrase" "$name.checked.err" ||
      fail "$name: --check-stack's reason lacks '$phrase': $(cat "$name.checked.err")"
  fi
  cmp -s "$name.map" "$name.checked.map" ||
    fail "$name: --check-stack wrote another map, or none"
  cmp -s "$name.json" "$name.checked.json" ||
    fail "$name: --check-stack wrote another report, or none"
done
echo "PASS"
