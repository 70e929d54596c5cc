#!/usr/bin/env bash
# The memory report as an HTML page, opened as a user opens it: a small
# program is assembled with avra, its report written with
# --memory=FILE.html, and the page loaded from the file by Debian's
# chromium, headless, with every way out closed (no name resolves, the only
# proxy refuses). What chromium built of the page is then held against the
# JSON report of the same listing:
#
# - each label of SRAM and EEPROM is a block at the x its address gives on
#   the axis the map declares (data-start, data-end and the map's width),
#   as wide as its size, and a row of its segment's table;
# - SRAM's free bytes and the stack's bound lie where the figures put them,
#   the part of the stack below the free bytes marked where it does not fit,
#   the whole free room hatched where it is not bounded, with the reasons;
# - the stack's entries, their deepest paths and the bound's sentence are
#   the text report's;
# - with scripts off (--blink-settings=scriptEnabled=false) the page holds
#   the same blocks and tables;
# - chromium's network log holds no request the page made: the browser's
#   own (updates, the time) are all it may hold.
#
# The page is also checked by tidy, and read by a strict XML parser: it is
# written well-formed, so that a tag left open anywhere, in the drawing
# too, is found.
#
# Arguments: QUORVANE_CLI WORK_DIR [EMULATOR]
# EMULATOR (qemu-user) runs the program where it is built for another
# machine; avra, chromium and tidy are this machine's.
# Skipped (status 77) where avra or chromium is not installed.
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

cli=$1 work=$2

if ! command -v avra >/dev/null; then
  echo "SKIP: avra is not installed (Debian package avra)"
  exit 77
fi
if ! command -v chromium >/dev/null; then
  echo "SKIP: chromium is not installed (Debian package chromium)"
  exit 77
fi
command -v tidy >/dev/null || fail "tidy is not installed (Debian package tidy)"
command -v python3 >/dev/null ||
  fail "python3 is not installed (Debian package python3)"
rm -rf "$work"
mkdir -p "$work"
cli=$(runnable "$cli" "${3:-}" "$work")
cd "$work"

# Variables of several sizes with an .org gap between them, EEPROM data at
# an address of its own, and code whose calls and pushes give the stack a
# bound. PADDING takes SRAM's free bytes, CALL is the inner call.
write_program() {
  local padding=$1 call=$2
  cat <<EOF
.device ATtiny2313
.equ SPL = 0x3d
.equ RAMEND = 0x00df

.dseg
state:    .byte 1
temp:     .byte 2
digits:   .byte 4
.org 0x0070
buffer:   .byte 16
flag:     .byte 1
$padding

.eseg
.org 0x0010
calib:    .db 1, 2, 3, 4
serial:   .dw 0x1234, 0x5678

.cseg
.org 0x0000
          rjmp reset
reset:    ldi r16, low(RAMEND)
          out SPL, r16
          rcall outer
loop:     rjmp loop
outer:    push r16
          push r17
          $call
          pop r17
          pop r16
          ret
inner:    push r18
          pop r18
          ret
EOF
}

# Each case: its name, the padding, the inner call, and what the stack
# does. The stack takes 7 bytes; 24 bytes of variables leave 95 free, and
# padding of 92 leaves 3.
cases=(
  "fits||rcall inner|fits"
  "over|padding:  .byte 92|rcall inner|over"
  "unbounded||icall|unbounded"
)

# The DOM chromium builds of a page with scripts off, read through the
# DevTools protocol on a pipe (chromium's fds 3 and 4): --dump-dom reads it
# with a script of its own, which scripts off would stop. Arguments: the
# page's URL, then chromium's options.
cat >dom_without_scripts.py <<'PY'
import fcntl
import json
import os
import subprocess
import sys

url, options = sys.argv[1], sys.argv[2:]
commands, replies = os.pipe(), os.pipe()
# Above 4, so that neither end is moved over the other.
to_browser = fcntl.fcntl(commands[0], fcntl.F_DUPFD, 10)
from_browser = fcntl.fcntl(replies[1], fcntl.F_DUPFD, 10)
browser = subprocess.Popen(
    ["bash", "-c", f'exec "$@" 3<&{to_browser} 4>&{from_browser}', "chromium",
     "chromium", *options, "--blink-settings=scriptEnabled=false",
     "--remote-debugging-pipe", "about:blank"],
    pass_fds=(to_browser, from_browser))
for fd in (commands[0], replies[1], to_browser, from_browser):
    os.close(fd)
received, events, sent = b"", [], 0


def receive():
    global received
    while b"\0" not in received:
        chunk = os.read(replies[0], 65536)
        if not chunk:
            sys.exit("chromium closed the pipe")
        received += chunk
    message, received = received.split(b"\0", 1)
    return json.loads(message)


def call(method, params=None, session=None):
    global sent
    sent += 1
    message = {"id": sent, "method": method, "params": params or {}}
    if session:
        message["sessionId"] = session
    os.write(commands[1], json.dumps(message).encode() + b"\0")
    while True:
        reply = receive()
        if reply.get("id") != sent:
            events.append(reply.get("method"))
        elif "error" in reply:
            sys.exit(f"{method}: {reply['error']}")
        else:
            return reply["result"]


target = call("Target.createTarget", {"url": "about:blank"})["targetId"]
session = call("Target.attachToTarget",
               {"targetId": target, "flatten": True})["sessionId"]
call("Page.enable", session=session)
call("Page.navigate", {"url": url}, session=session)
while "Page.loadEventFired" not in events:
    events.append(receive().get("method"))
root = call("DOM.getDocument", {"depth": -1}, session=session)["root"]
sys.stdout.write(call("DOM.getOuterHTML", {"nodeId": root["nodeId"]},
                      session=session)["outerHTML"])
call("Browser.close")
browser.wait()
PY

# Starts chromium on the page $2 with the options that follow, the way a
# user's browser is started, in a profile of its own, with the network
# closed: any request the page made would fail, and shows in the net log.
# $1 is "scripts" for chromium itself, "no-scripts" for
# dom_without_scripts.py.
browse() {
  local how=$1 page=$2
  shift 2
  local profile url status=0
  profile=$(mktemp -d "$work/profile.XXXXXX")
  url=$(python3 -c 'import pathlib, sys
print(pathlib.Path(sys.argv[1]).resolve().as_uri())' "$page")
  local start=(chromium)
  [ "$how" = scripts ] || start=(python3 "$work/dom_without_scripts.py")
  HOME=$profile timeout 120 "${start[@]}" "$url" --headless --no-sandbox \
    --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update \
    --disable-sync --user-data-dir="$profile" \
    --host-resolver-rules="MAP * ~NOTFOUND" --proxy-server=127.0.0.1:9 \
    "$@" 2>>chromium.err || status=$?
  rm -rf "$profile"
  [ "$status" = 0 ] || fail "chromium failed ($status): $(tail -20 chromium.err)"
}

for case in "${cases[@]}"; do
  IFS='|' read -r name padding call stack <<<"$case"
  write_program "$padding" "$call" >"$name.asm"
  avra -l "$name.lst" "$name.asm" >"$name.avra" 2>&1 ||
    fail "$name: avra failed: $(cat "$name.avra")"
  status=0
  "$cli" --labels-only --memory="$name.html" --listing "$name.lst" \
    -o "$name.map" >out 2>err || status=$?
  [ "$status" = 0 ] || fail "$name: exit status $status: $(cat err)"
  [ ! -s err ] || fail "$name: stderr: $(cat err)"
  "$cli" --labels-only --memory="$name.json" --listing "$name.lst" \
    -o "$name.map" >out 2>err || fail "$name: the JSON report failed: $(cat err)"
  "$cli" --labels-only --memory --listing "$name.lst" -o "$name.map" \
    >"$name.txt" 2>err || fail "$name: the text report failed: $(cat err)"

  tidy -e -q "$name.html" >"$name.tidy" 2>&1 || true
  [ ! -s "$name.tidy" ] || fail "$name: tidy finds faults: $(cat "$name.tidy")"

  browse scripts "$name.html" --log-net-log="$work/$name.net.json" \
    --dump-dom >"$name.dom.html"
  browse no-scripts "$name.html" >"$name.plain.html"

  python3 - "$name" "$stack" <<'PY' || fail "$name: the page differs (above)"
import json
import re
import sys
import xml.etree.ElementTree as ElementTree
from html.parser import HTMLParser

name, expected_stack = sys.argv[1:]
report = json.load(open(f"{name}.json", encoding="utf-8"))
problems = []


def check(condition, what):
    if not condition:
        problems.append(what)


# Written well-formed: a strict parser reads the page as it is on disk.
try:
    ElementTree.parse(f"{name}.html")
except ElementTree.ParseError as error:
    problems.append(f"not well-formed: {error}")

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
        "meta", "source", "track", "wbr"}


class Dom(HTMLParser):
    """Every element with its attributes, text and ancestors."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.elements = []

    def handle_starttag(self, tag, attributes):
        element = {"tag": tag, "attrs": dict(attributes), "text": [],
                   "parents": list(self.open), "children": []}
        if self.open:
            self.open[-1]["children"].append(element)
        self.elements.append(element)
        if tag not in VOID:
            self.open.append(element)

    def handle_startendtag(self, tag, attributes):
        self.handle_starttag(tag, attributes)
        if tag not in VOID:
            self.open.pop()

    def handle_endtag(self, tag):
        for i in range(len(self.open) - 1, -1, -1):
            if self.open[i]["tag"] == tag:
                del self.open[i:]
                return

    def handle_data(self, data):
        for element in self.open:
            element["text"].append(data)


def classes(element):
    """The classes of `element`, none where there is no element."""
    if element is None:
        return []
    return element["attrs"].get("class", "").split()


def words(text):
    return " ".join(text.split())


def text(element):
    return words("".join(element["text"]))


def nearest(element, tag):
    return next((p for p in reversed(element["parents"]) if p["tag"] == tag),
                None)


def read(path):
    dom = Dom()
    dom.feed(open(path, encoding="utf-8").read())
    dom.close()
    return dom.elements


def drawing_and_tables(elements):
    """What must not depend on scripts: the maps' shapes and the tables."""
    shapes = [(e["tag"], sorted(e["attrs"].items()), text(e))
              for e in elements if e["tag"] in ("rect", "text")
              and nearest(e, "svg") is not None]
    tables = []
    for table in (e for e in elements if e["tag"] == "table"):
        rows = [[text(cell) for cell in row["children"]]
                for row in elements
                if row["tag"] == "tr" and nearest(row, "table") is table]
        tables.append((table["attrs"].get("class"), rows))
    return shapes, tables


page = read(f"{name}.dom.html")
plain = read(f"{name}.plain.html")
check(drawing_and_tables(page) == drawing_and_tables(plain),
      "the page with scripts off holds other blocks or tables")
# The comparison means something only where the script ran in one and not
# the other: it makes the label tables' headings buttons.
buttons = sum(1 for e in page if e["tag"] == "button")
check(buttons > 0, "the page's script did not run")
check(not any(e["tag"] == "button" for e in plain),
      "a script ran with scripts off")

h1 = [text(e) for e in page if e["tag"] == "h1"]
check(h1 == [f"{name}.lst"], f"the heading is {h1}")
facts = [text(e) for e in page if e["tag"] == "dd"]
check(report["assembler"] in facts, f"the assembler is not among {facts}")
check(report["device"] in facts, f"the part is not among {facts}")


def hex4(value):
    return f"0x{value:04X}"


def near(a, b, tolerance=0.011):
    return abs(a - b) <= tolerance


for segment in report["segments"]:
    # The use bar and its figures.
    bars = [e for e in page if e["tag"] == "svg" and "bar" in classes(e)
            and e["attrs"].get("data-segment") == segment["name"]]
    check(len(bars) == 1, f"{segment['name']}: {len(bars)} use bars")
    if bars:
        bar = bars[0]["attrs"]
        check(bar.get("data-used") == str(segment["used"])
              and bar.get("data-capacity") == str(segment["capacity"]),
              f"{segment['name']}: the bar shows {bar}")
        row = nearest(bars[0], "tr")
        check(f"{segment['used_percent']:.1f}%" in text(row),
              f"{segment['name']}: the use row reads {text(row)!r}")
    if segment["name"] == ".CSEG":
        continue

    maps = [e for e in page if e["tag"] == "svg" and "map" in classes(e)
            and e["attrs"].get("data-segment") == segment["name"]]
    check(len(maps) == 1, f"{segment['name']}: {len(maps)} maps")
    if not maps:
        continue
    svg = maps[0]
    start = int(svg["attrs"]["data-start"])
    end = int(svg["attrs"]["data-end"])
    width = float(svg["attrs"]["width"])
    check(start == segment["start"] and
          end == segment["start"] + segment["capacity"],
          f"{segment['name']}: the map runs from {start} to {end}")
    scale = width / (end - start)

    def x(address):
        return (address - start) * scale

    rects = [e for e in page if e["tag"] == "rect"
             and nearest(e, "svg") is svg]

    def only(kind):
        found = [r for r in rects if kind in classes(r)]
        check(len(found) == 1, f"{segment['name']}: {len(found)} {kind} blocks")
        return found[0]["attrs"] if found else None

    def place(attrs, address, size, what):
        check(near(float(attrs["x"]), x(address)),
              f"{what}: x {attrs['x']}, its address gives {x(address):.2f}")
        check(near(float(attrs["width"]), max(size * scale, 2), 0.021),
              f"{what}: width {attrs['width']} for {size} bytes")

    blocks = [r for r in rects if "label" in classes(r)]
    check(len(blocks) == len(segment["labels"]),
          f"{segment['name']}: {len(blocks)} blocks for "
          f"{len(segment['labels'])} labels")
    for label in segment["labels"]:
        what = f"{segment['name']} {label['name']}"
        found = [b for b in blocks if b["attrs"].get("data-name") == label["name"]]
        check(len(found) == 1, f"{what}: {len(found)} blocks")
        if not found:
            continue
        attrs = found[0]["attrs"]
        check(attrs.get("data-address") == str(label["address"]),
              f"{what}: data-address {attrs.get('data-address')}")
        place(attrs, label["address"], label["size"], what)
        title = text(found[0])
        check(title.startswith(f"{label['name']}: {hex4(label['address'])}, ")
              and f"line {label['line']}" in title,
              f"{what}: its title reads {title!r}")

    table = [e for e in page if e["tag"] == "table" and "labels" in classes(e)
             and e["attrs"].get("data-segment") == segment["name"]]
    rows = [[text(c) for c in row["children"]] for row in page
            if row["tag"] == "tr" and table and nearest(row, "table") is table[0]]
    expected = [["Name", "Address", "Size", "Line"]] + [
        [label["name"], hex4(label["address"]), str(label["size"]),
         str(label["line"])] for label in segment["labels"]]
    check(rows == expected, f"{segment['name']}: the table reads {rows}")

    if segment["name"] != ".DSEG":
        continue
    stack = report["stack"]
    memory_end = segment["start"] + segment["capacity"]
    free = only("free")
    if free:
        check(free.get("data-address") == str(memory_end - segment["free"]),
              f"free: data-address {free.get('data-address')}")
        place(free, memory_end - segment["free"], segment["free"], "free")
    said = [text(e) for e in page if e["tag"] == "text"
            and nearest(e, "svg") is svg]
    if expected_stack != "over":
        check(f"{segment['free']} bytes free" in said,
              f"the free bytes are not named among {said}")
    drawn = only("stack")
    if expected_stack == "unbounded":
        check(stack["bound"] is None, "the stack is bounded")
        if drawn:
            check(drawn.get("data-bound") == "" and
                  "unbounded" in drawn.get("class", ""),
                  f"the unbounded stack is drawn as {drawn}")
            place(drawn, memory_end - segment["free"], segment["free"],
                  "the unbounded stack")
        reasons = [text(e) for e in page if e["tag"] == "li"
                   and "reasons" in classes(nearest(e, "ul"))]
        check(reasons and reasons == [
            f"line {r['line']} ({hex4(r['address'])}): {r['text']}"
            for r in stack["reasons"]], f"the reasons read {reasons}")
        check("stack not bounded" in said, f"no words say so: {said}")
    elif drawn:
        check(drawn.get("data-bound") == str(stack["bound"]),
              f"the stack's data-bound is {drawn.get('data-bound')}")
        place(drawn, memory_end - stack["bound"], stack["bound"], "the stack")
        overflow = [r["attrs"] for r in rects if "overflow" in classes(r)]
        if expected_stack == "over":
            check(stack["margin"] < 0, f"the margin is {stack['margin']}")
            check(len(overflow) == 1, f"{len(overflow)} overflow blocks")
            if overflow:
                place(overflow[0], memory_end - stack["bound"],
                      -stack["margin"], "the stack over the free bytes")
            check("stack reaches into the variables" in said,
                  f"no words say the stack does not fit: {said}")
        else:
            check(stack["margin"] >= 0 and not overflow,
                  f"margin {stack['margin']}, {len(overflow)} overflow blocks")

    # The stack's entries, deepest paths and bound as the text report says.
    entries = [e for e in page if e["tag"] == "table"
               and "stack-table" in classes(e)]
    rows = [[text(c) for c in row["children"]] for row in page
            if row["tag"] == "tr" and entries
            and nearest(row, "table") is entries[0]][1:]

    def depth(entry):
        if entry["depth"] is None:
            return "?"
        return f"{entry['depth']} byte" + ("" if entry["depth"] == 1 else "s")

    def step(s):
        return f"{s['label'] or hex4(s['address'])} ({hex4(s['address'])}, " \
               f"line {s['line']})"

    expected = [[str(e["vector"]), e["name"], hex4(e["address"]),
                 e["handler"] or "", depth(e),
                 words("".join(step(s) for s in e["path"]))]
                for e in stack["entries"]]
    check(rows == expected, f"the stack table reads {rows}, not {expected}")
    lines = open(f"{name}.txt", encoding="utf-8").read().splitlines()
    sentence = [line.strip() for line in lines
                if re.match(r"\s+(Bound|Not bounded)", line)]
    bound = [text(e) for e in page if e["tag"] == "p"
             and "bound" in classes(nearest(e, "div"))]
    check(bound == sentence, f"the bound reads {bound}, the text {sentence}")

# No request left the browser for the page: the page's own would carry it
# as initiator, or key the cache by the file's origin; the browser's own
# requests have no initiator.
log = json.load(open(f"{name}.net.json", encoding="utf-8"))
kinds = {value: key for key, value in log["constants"]["logEventTypes"].items()}
check(log["events"], "the net log is empty")
for event in log["events"]:
    if kinds.get(event["type"]) != "URL_REQUEST_START_JOB":
        continue
    params = event.get("params") or {}
    if "url" not in params:
        continue
    if params.get("initiator") != "not an origin" or \
            "file:" in params.get("network_isolation_key", ""):
        problems.append(f"the page asked for {params['url']}")

for problem in problems:
    print(f"{name}: {problem}", file=sys.stderr)
sys.exit(1 if problems else 0)
PY
done
echo "PASS"
