#include "conversion/memory_report_html.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/memory_report.h"
#include "conversion/memory_report_format.h"

namespace quorvane {
namespace {

using memory_report_internal::AppendNumber;
using memory_report_internal::AppendUtf8;
using memory_report_internal::Bytes;
using memory_report_internal::Hex;
using memory_report_internal::kReplacementCharacter;
using memory_report_internal::PercentText;
using memory_report_internal::ReasonText;
using memory_report_internal::ReservedText;
using memory_report_internal::SegmentTitle;
using memory_report_internal::StackAnalysed;
using memory_report_internal::StackBoundText;
using memory_report_internal::StepText;
using memory_report_internal::UsedTenthsOfPercent;

// Lengths on the maps are in hundredths of a pixel, written with up to two
// decimals: integers, so that every platform writes the same page.
constexpr std::uint64_t kPixel = 100;

// The maps' width: the page's column at its widest. A map's user units are
// pixels, so that a block's x is its address's place on the axis.
constexpr std::uint64_t kMapWidth = 1000;
// The thinnest block drawn: a byte of a large memory would be thinner than
// a pixel column and vanish. It is also the map's resolution: of the labels
// whose blocks start within one such column only the lowest is drawn, its
// block reaching over the others.
constexpr std::uint64_t kMinimumBlock = 2 * kPixel;
constexpr std::uint64_t kColumns = kMapWidth * kPixel / kMinimumBlock;

// The lanes of a map, in pixels: the labels and the free bytes, then the
// stack, then the address axis.
constexpr std::uint64_t kLaneTop = 6;
constexpr std::uint64_t kLaneHeight = 44;
constexpr std::uint64_t kStackTop = 56;
constexpr std::uint64_t kStackHeight = 20;
// Names in blocks are in an 11 px monospaced font, whose characters are 0.6
// of that wide; the other words on a map in a 12 px one of the page's, taken
// as 7 px a character so that a word said to fit does.
constexpr std::uint64_t kNameCharacter = 660;
constexpr std::uint64_t kWordCharacter = 700;
// Tick labels closer than this to the one before would overlap it.
constexpr std::uint64_t kTickSpacing = 64 * kPixel;

// The use bars, in pixels.
constexpr std::uint64_t kBarWidth = 320;
constexpr std::uint64_t kBarHeight = 12;

// Bytes from the listing as HTML text or attribute value. Besides the
// markup's own characters, the control characters and noncharacters, which
// HTML allows neither as text nor as references, are replaced: C0 and DEL by
// their control pictures (U+2400 to U+2421), so that a reader still sees
// which they were, the others by U+FFFD.
void AppendHtml(std::string* out, std::string_view text) {
  AppendUtf8(out, text, "&<>\"'", [](std::string* escaped, char32_t code) {
    switch (code) {
      case '&':
        escaped->append("&amp;");
        return true;
      case '<':
        escaped->append("&lt;");
        return true;
      case '>':
        escaped->append("&gt;");
        return true;
      case '"':
        escaped->append("&quot;");
        return true;
      case '\'':
        escaped->append("&#39;");
        return true;
      default:
        break;
    }
    if (code < 0x20 || code == 0x7F) {
      char32_t picture = code == 0x7F ? 0x2421 : 0x2400 + code;
      escaped->push_back('\xE2');
      escaped->push_back(static_cast<char>(0x80 | ((picture >> 6) & 0x3F)));
      escaped->push_back(static_cast<char>(0x80 | (picture & 0x3F)));
      return true;
    }
    if ((code >= 0x80 && code <= 0x9F) || (code >= 0xFDD0 && code <= 0xFDEF) ||
        (code & 0xFFFE) == 0xFFFE) {
      escaped->append(kReplacementCharacter);
      return true;
    }
    return false;
  });
}

// The characters `text` shows as, each byte that is no UTF-8 one of them.
std::uint64_t ShownLength(std::string_view text) {
  std::uint64_t length = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++length;
  }
  return length;
}

// The page as it is written: markup as it is, the listing's bytes escaped.
class Page {
 public:
  explicit Page(std::size_t size) : out_(ReservedText(size)) {}

  Page& Markup(std::string_view markup) {
    out_.append(markup);
    return *this;
  }
  Page& Text(std::string_view bytes) {
    AppendHtml(&out_, bytes);
    return *this;
  }
  Page& Number(std::uint64_t number) {
    AppendNumber(&out_, number);
    return *this;
  }
  // "12.5" for 1250 hundredths of a pixel.
  Page& Pixels(std::uint64_t hundredths) {
    AppendNumber(&out_, hundredths / kPixel);
    std::uint64_t rest = hundredths % kPixel;
    if (rest != 0) {
      out_.push_back('.');
      out_.push_back(static_cast<char>('0' + rest / 10));
      if (rest % 10 != 0) out_.push_back(static_cast<char>('0' + rest % 10));
    }
    return *this;
  }
  // ` name="value"`, the value escaped.
  Page& Attribute(std::string_view name, std::string_view value) {
    out_.push_back(' ');
    out_.append(name);
    out_.append("=\"");
    AppendHtml(&out_, value);
    out_.push_back('"');
    return *this;
  }
  Page& Attribute(std::string_view name, std::uint64_t value) {
    out_.push_back(' ');
    out_.append(name);
    out_.append("=\"");
    AppendNumber(&out_, value);
    out_.push_back('"');
    return *this;
  }
  // ` x="…" y="…" width="…" height="…"`, x and width in hundredths of a
  // pixel, y and height in pixels.
  Page& Box(std::uint64_t x, std::uint64_t y, std::uint64_t width,
            std::uint64_t height) {
    Markup(" x=\"").Pixels(x).Markup("\" y=\"").Number(y);
    Markup("\" width=\"").Pixels(width).Markup("\" height=\"").Number(height);
    return Markup("\"");
  }

  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// Colours come in pairs of a fill and an ink, and each stands beside a
// pattern, a shape or words, so that nothing is told by colour alone: in
// print, in grey, or to a reader who does not tell red from green.
constexpr char kStyle[] = R"(
:root {
  color-scheme: light dark;
  --bg: #ffffff; --fg: #1f2933; --muted: #5f6b7a; --rule: #dde2e8;
  --panel: #f6f8fa; --track: #eef1f5; --edge: #c3cad4;
  --label: #2f6aa8; --label-alt: #4d86c6; --label-ink: #ffffff;
  --unnamed: #b7c7db; --unnamed-ink: #6f87a6; --unknown: #1f2933;
  --free: #e4f2ea; --free-ink: #6aa383;
  --stack: #f0b95e; --stack-ink: #b7791f;
  --over: #c62828; --over-ink: #ffffff;
  --unbounded: #dcdfe4; --unbounded-ink: #7a8391;
  --fits: #2e7d4f;
  --sans: system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans",
    "DejaVu Sans", sans-serif;
  --mono: ui-monospace, "SFMono-Regular", Menlo, Consolas, "DejaVu Sans Mono",
    monospace;
}
@media screen and (prefers-color-scheme: dark) {
  :root {
    --bg: #14181d; --fg: #e3e7ed; --muted: #9ba6b4; --rule: #2c333c;
    --panel: #1a1f26; --track: #20262e; --edge: #3d4653;
    --label: #3f7fc4; --label-alt: #5c98d8; --label-ink: #0c1117;
    --unnamed: #34506f; --unnamed-ink: #6f90b6; --unknown: #e3e7ed;
    --free: #183024; --free-ink: #4c8a65;
    --stack: #9c6a1f; --stack-ink: #e2a94e;
    --over: #e05252; --over-ink: #2b0b0b;
    --unbounded: #2a3038; --unbounded-ink: #8891a0;
    --fits: #6cc08f;
  }
}
* { box-sizing: border-box; }
html { background: var(--bg); color: var(--fg); }
body {
  margin: 0 auto; max-width: 1064px; padding: 28px 32px 40px;
  font: 15px/1.5 var(--sans);
}
header { border-bottom: 1px solid var(--rule); padding-bottom: 14px; }
.kicker {
  margin: 0; color: var(--muted); font-size: 12px; font-weight: 600;
  letter-spacing: 0.08em; text-transform: uppercase;
}
h1 { margin: 2px 0 8px; font-size: 26px; font-weight: 600;
  word-break: break-all; }
h2 {
  margin: 32px 0 4px; font-size: 19px; font-weight: 600;
  border-bottom: 1px solid var(--rule); padding-bottom: 4px;
}
h3 { margin: 22px 0 6px; font-size: 15px; font-weight: 600; }
.facts { display: grid; grid-template-columns: max-content 1fr;
  gap: 1px 14px; margin: 0; align-items: baseline; }
.facts dt, .figures dt { color: var(--muted); }
.facts dd { margin: 0; font-weight: 600; min-width: 0; }
.facts .path { font-family: var(--mono); font-size: 13px; font-weight: 400;
  word-break: break-all; }
.figures { display: flex; flex-wrap: wrap; align-items: baseline;
  margin: 6px 0 12px; }
.figures dt { margin-right: 6px; }
.figures dd { margin: 0 26px 0 0; font-variant-numeric: tabular-nums; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
th, td { text-align: left; padding: 5px 16px 5px 0; vertical-align: baseline;
  border-bottom: 1px solid var(--rule); }
thead th { color: var(--muted); font-size: 13px; font-weight: 600;
  border-bottom: 1px solid var(--edge); white-space: nowrap; }
tbody th { font-weight: 600; }
.num { text-align: right; white-space: nowrap; }
.addr, .labels td:first-child, .stack-table .path { font-family: var(--mono);
  font-size: 13px; }
.use td, .use th { vertical-align: middle; }
.use .share { display: flex; align-items: center; gap: 12px; }
.use .pct { min-width: 4.5em; font-weight: 600; }
.seg { color: var(--muted); font-weight: 400; }
figure { margin: 12px 0 0; }
svg.map { display: block; width: 100%; max-width: 1000px; height: auto; }
svg.bar { display: block; }
svg text { font: 12px var(--sans); fill: var(--fg); }
svg text.words, svg text.warning { paint-order: stroke; stroke: var(--bg);
  stroke-width: 3px; stroke-linejoin: round; }
svg text.name { font: 11px var(--mono); fill: var(--label-ink); }
svg text.tick { font: 11px var(--mono); fill: var(--muted); }
svg text.mark { font: bold 11px var(--sans); fill: var(--unknown); }
svg text.warning { font-weight: 700; fill: var(--over); }
.defs { position: absolute; width: 0; height: 0; overflow: hidden; }
.lane, .bar-track { fill: var(--track); stroke: var(--edge); stroke-width: 1; }
.bar-track.unknown { fill: none; stroke-dasharray: 4 3; }
.bar-used { fill: var(--label); }
.bar-used.over { fill: url(#p-over); }
.label, .key-label { fill: var(--label); stroke: var(--bg);
  stroke-width: 0.5; }
.label.alt { fill: var(--label-alt); }
.label.unknown-size, .key-unknown-size { fill: var(--unknown); }
.unnamed, .key-unnamed { fill: url(#p-unnamed); }
.free, .key-free { fill: url(#p-free); stroke: var(--free-ink);
  stroke-dasharray: 4 3; }
.stack, .key-stack { fill: url(#p-stack); stroke: var(--stack-ink); }
.stack.unbounded, .key-unbounded { fill: url(#p-unbounded);
  stroke: var(--unbounded-ink); stroke-dasharray: 4 3; }
.overflow, .key-overflow { fill: url(#p-over); stroke: var(--over);
  stroke-width: 2; }
.capacity-end, .axis { stroke: var(--edge); }
.capacity-end { stroke-dasharray: 3 3; }
.ink-unnamed { fill: var(--unnamed); }
.ink-unnamed-2 { fill: var(--unnamed-ink); }
.ink-free { fill: var(--free); } .ink-free-2 { fill: var(--free-ink); }
.ink-stack { fill: var(--stack); } .ink-stack-2 { fill: var(--stack-ink); }
.ink-over { fill: var(--over); } .ink-over-2 { fill: var(--over-ink); }
.ink-unbounded { fill: var(--unbounded); }
.ink-unbounded-2 { fill: var(--unbounded-ink); }
.legend { display: flex; flex-wrap: wrap; gap: 4px 20px; margin: 8px 0 0;
  padding: 0; list-style: none; font-size: 13px; color: var(--muted); }
.legend li { display: flex; align-items: center; gap: 6px; }
.legend svg { flex: none; }
.note { margin: 6px 0 0; font-size: 13px; color: var(--muted); }
.note.warning { color: var(--over); font-weight: 600; }
.bound { margin: 10px 0 0; padding: 6px 12px; border-left: 4px solid;
  background: var(--panel); }
.bound p { margin: 0; font-weight: 600; }
.bound.fits { border-color: var(--fits); }
.bound.over { border-color: var(--over); border-left-style: double;
  border-left-width: 6px; }
.bound.unbounded, .bound.unknown { border-color: var(--unbounded-ink);
  border-left-style: dashed; }
.bound p::before { font-weight: 700; }
.bound.fits p::before { content: "\2713  "; color: var(--fits); }
.bound.over p::before { content: "\2717  "; color: var(--over); }
.bound.unbounded p::before { content: "?  "; }
.reasons { margin: 4px 0 2px; padding-left: 22px; }
.path-steps { margin: 0; padding: 0; list-style: none; }
.path-steps li { display: inline; }
.path-steps li + li::before { content: " \2192  "; color: var(--muted); }
.empty { color: var(--muted); }
.labels { min-width: 50%; }
th button { font: inherit; color: inherit; background: none; border: 0;
  padding: 0; cursor: pointer; }
th[aria-sort="ascending"] button::after { content: " \25B2"; }
th[aria-sort="descending"] button::after { content: " \25BC"; }
footer { margin-top: 36px; border-top: 1px solid var(--rule); padding-top: 8px;
  font-size: 12px; color: var(--muted); }
@media print {
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  body { max-width: none; padding: 0; font-size: 10pt; }
  h2, h3 { break-after: avoid; }
  figure, tr, .bound, .use { break-inside: avoid; }
  th button { cursor: auto; }
}
)";

// Makes the label tables sortable by any column. Nothing needs it: with
// scripts off the page shows the same. It holds neither "<" nor "&", so the
// page stays well-formed XML, which its tests read it as.
constexpr char kScript[] = R"(
(function () {
  "use strict";
  function key(cell, numeric) {
    var text = cell.textContent;
    if (!numeric) return text;
    var number = Number(text);
    return isNaN(number) ? -1 : number;
  }
  var each = Array.prototype.forEach;
  each.call(document.querySelectorAll("table.labels"), function (table) {
    var heads = table.tHead.rows[0].cells;
    each.call(heads, function (head, column) {
      var button = document.createElement("button");
      button.type = "button";
      button.textContent = head.textContent;
      head.textContent = "";
      head.appendChild(button);
      button.addEventListener("click", function () {
        var ascending = head.getAttribute("aria-sort") !== "ascending";
        var numeric = head.getAttribute("data-sort") === "number";
        each.call(heads, function (other) {
          other.removeAttribute("aria-sort");
        });
        head.setAttribute("aria-sort", ascending ? "ascending" : "descending");
        var body = table.tBodies[0];
        var rows = Array.prototype.map.call(body.rows, function (row, index) {
          return {key: key(row.cells[column], numeric), index: index, row: row};
        });
        rows.sort(function (a, b) {
          var order = a.key === b.key ? 0 : (a.key > b.key ? 1 : -1);
          return (ascending ? order : -order) || a.index - b.index;
        });
        var sorted = document.createDocumentFragment();
        rows.forEach(function (entry) { sorted.appendChild(entry.row); });
        body.appendChild(sorted);
      });
    });
  });
}());
)";

// The patterns the maps, bars and legends fill with, once for the page.
constexpr char kPatterns[] =
    "<svg class=\"defs\" width=\"0\" height=\"0\" aria-hidden=\"true\">"
    "<defs>\n"
    "<pattern id=\"p-unnamed\" width=\"6\" height=\"6\" "
    "patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
    "<rect class=\"ink-unnamed\" width=\"6\" height=\"6\"/>"
    "<rect class=\"ink-unnamed-2\" width=\"1.5\" height=\"6\"/></pattern>\n"
    "<pattern id=\"p-free\" width=\"8\" height=\"8\" "
    "patternUnits=\"userSpaceOnUse\">"
    "<rect class=\"ink-free\" width=\"8\" height=\"8\"/>"
    "<circle class=\"ink-free-2\" cx=\"4\" cy=\"4\" r=\"1\"/></pattern>\n"
    "<pattern id=\"p-stack\" width=\"6\" height=\"6\" "
    "patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(-45)\">"
    "<rect class=\"ink-stack\" width=\"6\" height=\"6\"/>"
    "<rect class=\"ink-stack-2\" width=\"2\" height=\"6\"/></pattern>\n"
    "<pattern id=\"p-over\" width=\"6\" height=\"6\" "
    "patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
    "<rect class=\"ink-over\" width=\"6\" height=\"6\"/>"
    "<rect class=\"ink-over-2\" width=\"1.5\" height=\"6\"/>"
    "<rect class=\"ink-over-2\" width=\"6\" height=\"1.5\"/></pattern>\n"
    "<pattern id=\"p-unbounded\" width=\"6\" height=\"6\" "
    "patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
    "<rect class=\"ink-unbounded\" width=\"6\" height=\"6\"/>"
    "<rect class=\"ink-unbounded-2\" width=\"1\" height=\"6\"/>"
    "<rect class=\"ink-unbounded-2\" width=\"6\" height=\"1\"/></pattern>\n"
    "</defs></svg>\n";

// The part of `path` after its last / or \.
std::string_view FileName(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The hexadecimal digits of a segment's addresses: as many as its highest
// address needs, at least four, so that a column of them lines up.
std::size_t HexDigits(const MemorySegment& segment) {
  std::uint32_t highest = segment.start.value_or(0);
  for (const MemoryLabel& label : segment.labels) {
    highest = std::max(highest, label.address);
  }
  return Hex(highest).size() - 2;
}

// An id for a segment's parts of the page: "dseg" for ".DSEG".
std::string SegmentId(const MemorySegment& segment) {
  std::string id;
  for (char c : segment.name) {
    if (c >= 'A' && c <= 'Z') id.push_back(static_cast<char>(c - 'A' + 'a'));
    if (c >= 'a' && c <= 'z') id.push_back(c);
  }
  return id;
}

void AppendBar(Page* page, const MemorySegment& segment) {
  page->Markup("<svg class=\"bar\"").Attribute("data-segment", segment.name);
  if (segment.used) page->Attribute("data-used", *segment.used);
  if (segment.capacity) page->Attribute("data-capacity", *segment.capacity);
  page->Attribute("width", kBarWidth).Attribute("height", kBarHeight);
  page->Markup(" viewBox=\"0 0 ").Number(kBarWidth).Markup(" ");
  page->Number(kBarHeight).Markup("\" aria-hidden=\"true\">");
  const bool known = segment.used && segment.capacity && *segment.capacity > 0;
  page->Markup(known ? "<rect class=\"bar-track\""
                     : "<rect class=\"bar-track unknown\"")
      .Box(0, 0, kBarWidth * kPixel, kBarHeight)
      .Markup("/>");
  if (known && *segment.used > 0) {
    std::uint64_t used = *segment.used;
    std::uint64_t capacity = *segment.capacity;
    // Any use shows; beyond full the bar stays full and the per cent tells.
    std::uint64_t width =
        std::min(used, capacity) * kBarWidth * kPixel / capacity;
    page->Markup(used > capacity ? "<rect class=\"bar-used over\""
                                 : "<rect class=\"bar-used\"")
        .Box(0, 0, std::max(width, kPixel), kBarHeight)
        .Markup("/>");
  }
  page->Markup("</svg>");
}

void AppendUse(Page* page, const MemoryReport& report) {
  page->Markup(
      "<section id=\"use\">\n<h2>Use</h2>\n<table class=\"use\">\n"
      "<thead><tr><th scope=\"col\">Memory</th><th scope=\"col\">Start</th>"
      "<th scope=\"col\" class=\"num\">Used</th>"
      "<th scope=\"col\" class=\"num\">Capacity</th>"
      "<th scope=\"col\">Share</th></tr></thead>\n<tbody>\n");
  for (const MemorySegment* segment :
       {&report.code, &report.segments[0], &report.segments[1]}) {
    page->Markup("<tr").Attribute("data-segment", segment->name);
    page->Markup("><th scope=\"row\">").Text(SegmentTitle(segment->name));
    page->Markup("</th><td class=\"addr\">")
        .Text(segment->start ? Hex(*segment->start) : "?");
    page->Markup("</td><td class=\"num\">").Text(Bytes(segment->used));
    page->Markup("</td><td class=\"num\">").Text(Bytes(segment->capacity));
    page->Markup("</td><td><div class=\"share\">");
    AppendBar(page, *segment);
    std::optional<std::uint64_t> tenths = UsedTenthsOfPercent(*segment);
    page->Markup("<span class=\"pct\">")
        .Text(tenths ? PercentText(*tenths) + "%" : "?")
        .Markup("</span></div></td></tr>\n");
  }
  page->Markup("</tbody>\n</table>\n</section>\n");
}

// Where a segment's bytes lie along its map: from `start` up to, not
// including, `end`, over the map's width.
struct Axis {
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  // The x of the byte at `address`, in hundredths of a pixel, rounded half
  // up; an address beyond the axis at its end.
  std::uint64_t X(std::uint64_t address) const {
    address = std::clamp(address, start, end);
    std::uint64_t span = end - start;
    return ((address - start) * kMapWidth * kPixel * 2 + span) / (2 * span);
  }
};

// The axis of a segment's map: from the memory's start to its end, or where
// the capacity is not known, to the end of the highest label; wide enough
// for every label. None where nothing places the segment.
std::optional<Axis> SegmentAxis(const MemorySegment& segment) {
  std::optional<std::uint64_t> start = segment.start;
  std::uint64_t end = 0;
  for (const MemoryLabel& label : segment.labels) {
    start =
        std::min<std::uint64_t>(start.value_or(label.address), label.address);
    end =
        std::max<std::uint64_t>(end, std::uint64_t{label.address} +
                                         std::max(label.size.value_or(1), 1u));
  }
  if (!start) return std::nullopt;
  if (segment.start && segment.capacity) {
    end = std::max<std::uint64_t>(
        end, std::uint64_t{*segment.start} + *segment.capacity);
  } else if (segment.start && segment.used) {
    end = std::max<std::uint64_t>(
        end, std::uint64_t{*segment.start} + *segment.used);
  }
  if (end <= *start) return std::nullopt;
  return Axis{*start, end};
}

// The bytes the assembler allocated that no label names, where the figures
// place them: the labels cover one run of bytes from the segment's start,
// every size known, and the assembler's total is more than that run; the
// rest is taken to follow it, as in a segment allocated in one piece.
std::optional<std::pair<std::uint64_t, std::uint64_t>> UnnamedBytes(
    const MemorySegment& segment) {
  if (!segment.start || !segment.used || segment.labels.empty()) {
    return std::nullopt;
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
  runs.reserve(segment.labels.size());
  for (const MemoryLabel& label : segment.labels) {
    if (!label.size) return std::nullopt;
    runs.emplace_back(label.address,
                      std::uint64_t{label.address} + *label.size);
  }
  std::sort(runs.begin(), runs.end());
  std::uint64_t end = *segment.start;
  if (runs.front().first != end) return std::nullopt;
  for (const auto& run : runs) {
    if (run.first > end) return std::nullopt;
    end = std::max(end, run.second);
  }
  std::uint64_t used_end = std::uint64_t{*segment.start} + *segment.used;
  if (used_end <= end) return std::nullopt;
  return std::make_pair(end, used_end);
}

// The labels whose blocks start in one column of the map: the lowest, with
// the others at its address and above it, which its block reaches over.
struct Block {
  const MemoryLabel* first = nullptr;
  // The end of the highest of them, of those whose size is known.
  std::uint64_t end = 0;
  std::size_t labels = 0;
  // Those at the first's address, the first among them.
  std::size_t at_first = 0;
  bool sized = false;
};

// Each label in the column its block starts in: as many blocks as the map
// can show, whatever the number of labels, in one pass over them.
std::vector<Block> Blocks(const MemorySegment& segment, const Axis& axis) {
  std::vector<Block> blocks(kColumns);
  for (const MemoryLabel& label : segment.labels) {
    std::uint64_t column =
        std::min(axis.X(label.address) / kMinimumBlock, kColumns - 1);
    Block& block = blocks[column];
    if (block.first == nullptr || label.address < block.first->address) {
      block.first = &label;
      block.at_first = 1;
    } else if (label.address == block.first->address) {
      ++block.at_first;
    }
    if (label.size) {
      block.end =
          std::max(block.end, std::uint64_t{label.address} + *label.size);
      block.sized = true;
    }
    ++block.labels;
  }
  return blocks;
}

// A word or two in a region of the map, centred, where it fits.
void AppendRegionWords(Page* page, std::uint64_t x, std::uint64_t width,
                       std::uint64_t top, std::uint64_t height,
                       std::string_view words) {
  if (width < words.size() * kWordCharacter + 12 * kPixel) return;
  page->Markup("<text class=\"words\" text-anchor=\"middle\" x=\"")
      .Pixels(x + width / 2)
      .Markup("\" y=\"")
      .Number(top + height / 2 + 4)
      .Markup("\">")
      .Text(words)
      .Markup("</text>\n");
}

void AppendLabelBlocks(Page* page, const MemorySegment& segment,
                       const Axis& axis, std::size_t digits,
                       std::size_t* hidden) {
  std::vector<Block> blocks = Blocks(segment, axis);
  bool alternate = false;
  for (const Block& block : blocks) {
    if (block.first == nullptr) continue;
    *hidden += block.labels - block.at_first;
    const MemoryLabel& label = *block.first;
    std::uint64_t x = axis.X(label.address);
    std::uint64_t width = kMinimumBlock;
    if (block.sized && block.end > label.address) {
      width = std::max(axis.X(block.end) - x, kMinimumBlock);
    }
    page->Markup("<rect class=\"label");
    if (alternate) page->Markup(" alt");
    if (!block.sized) page->Markup(" unknown-size");
    alternate = !alternate;
    page->Markup("\"").Attribute("data-name", label.name);
    page->Attribute("data-address", label.address);
    page->Markup(" data-size=\"");
    if (label.size) page->Number(*label.size);
    page->Markup("\"").Attribute("data-line", label.line);
    page->Attribute("data-labels", block.labels);
    page->Box(x, kLaneTop, width, kLaneHeight).Markup("><title>");
    page->Text(label.name).Markup(": ").Text(Hex(label.address, digits));
    page->Markup(", ").Text(label.size ? Bytes(label.size) : "size not known");
    page->Markup(", line ").Number(label.line);
    if (block.labels > 1) {
      std::size_t others = block.labels - 1;
      page->Markup("; and ").Number(others);
      page->Markup(others == 1 ? " more label" : " more labels");
      if (block.labels == block.at_first) {
        page->Markup(" at this address");
      } else if (block.end > label.address) {
        page->Markup(" up to ").Text(
            Hex(static_cast<std::uint32_t>(block.end - 1), digits));
      }
    }
    page->Markup("</title></rect>\n");
    if (!block.sized) {
      page->Markup("<text class=\"mark\" x=\"")
          .Pixels(x + kMinimumBlock + kPixel)
          .Markup("\" y=\"")
          .Number(kLaneTop + 12)
          .Markup("\">?</text>\n");
    } else if (width >= ShownLength(label.name) * kNameCharacter + 8 * kPixel) {
      page->Markup("<text class=\"name\" x=\"")
          .Pixels(x + 4 * kPixel)
          .Markup("\" y=\"")
          .Number(kLaneTop + kLaneHeight / 2 + 4)
          .Markup("\">")
          .Text(label.name)
          .Markup("</text>\n");
    }
  }
}

// What a map shows beside the labels, for its legend and notes.
struct MapContents {
  bool unnamed = false;
  bool unknown_size = false;
  bool free = false;
  bool stack = false;
  bool overflow = false;
  bool unbounded = false;
  std::size_t hidden = 0;
};

// SRAM's free bytes and the stack: the free bytes from the highest
// variable's end up to the end of SRAM, and below them, the stack's bound
// down from that end. The words in each region say what it is, beside the
// colour and pattern; where the stack reaches below the free bytes, into
// the variables, that part is red and cross-hatched, and says so.
void AppendFreeAndStack(Page* page, const MemorySegment& segment,
                        const StackReport& stack, const Axis& axis,
                        std::uint64_t memory_end, MapContents* contents) {
  std::optional<std::uint64_t> free_start;
  if (segment.free) {
    free_start = memory_end - std::min<std::uint64_t>(*segment.free,
                                                      memory_end - axis.start);
    std::uint64_t x = axis.X(*free_start);
    std::uint64_t width = axis.X(memory_end) - x;
    page->Markup("<rect class=\"free\"")
        .Attribute("data-address", *free_start)
        .Attribute("data-size", *segment.free)
        .Box(x, kLaneTop, width, kLaneHeight)
        .Markup("><title>")
        .Text(Bytes(segment.free))
        .Markup(" free for the stack, from ")
        .Text(Hex(static_cast<std::uint32_t>(*free_start)))
        .Markup("</title></rect>\n");
    AppendRegionWords(page, x, width, kLaneTop, kLaneHeight,
                      Bytes(segment.free) + " free");
    contents->free = true;
  }
  if (!StackAnalysed(stack)) return;
  page->Markup("<rect class=\"lane\"")
      .Box(0, kStackTop, kMapWidth * kPixel, kStackHeight)
      .Markup("/>\n");
  if (!stack.bound) {
    std::uint64_t from = free_start.value_or(axis.start);
    std::uint64_t x = axis.X(from);
    std::uint64_t width = axis.X(memory_end) - x;
    page->Markup("<rect class=\"stack unbounded\" data-bound=\"\"")
        .Attribute("data-address", from)
        .Box(x, kStackTop, width, kStackHeight)
        .Markup("><title>The stack's depth is not bounded</title></rect>\n");
    AppendRegionWords(page, x, width, kStackTop, kStackHeight,
                      "stack not bounded");
    contents->unbounded = true;
    return;
  }
  std::uint64_t bound =
      std::min<std::uint64_t>(*stack.bound, memory_end - axis.start);
  std::uint64_t top = memory_end - bound;
  std::uint64_t x = axis.X(top);
  std::uint64_t width = axis.X(memory_end) - x;
  page->Markup("<rect class=\"stack\"")
      .Attribute("data-bound", *stack.bound)
      .Attribute("data-address", top)
      .Box(x, kStackTop, width, kStackHeight)
      .Markup("><title>The stack, ")
      .Text(Bytes(stack.bound))
      .Markup(" at most, down from the end of SRAM</title></rect>\n");
  contents->stack = true;
  std::string words = "stack " + Bytes(stack.bound);
  if (!(stack.margin && *stack.margin < 0 && free_start && top < *free_start)) {
    AppendRegionWords(page, x, width, kStackTop, kStackHeight, words);
    return;
  }
  // Over the free bytes: the part below them is marked, and its words
  // stand beside it where they do not fit in it.
  std::uint64_t over_width = axis.X(*free_start) - x;
  page->Markup("<rect class=\"overflow\"")
      .Attribute("data-address", top)
      .Attribute("data-size", *free_start - top)
      .Box(x, kStackTop, over_width, kStackHeight)
      .Markup("><title>The stack reaches into the variables: ")
      .Number(*free_start - top)
      .Markup(" bytes below the free ones</title></rect>\n");
  contents->overflow = true;
  AppendRegionWords(page, axis.X(*free_start),
                    axis.X(memory_end) - axis.X(*free_start), kStackTop,
                    kStackHeight, words);
  constexpr std::string_view kWarning = "stack reaches into the variables";
  std::uint64_t warning_width = kWarning.size() * kWordCharacter;
  page->Markup("<text class=\"warning\"");
  if (x >= warning_width + 8 * kPixel) {
    page->Markup(" text-anchor=\"end\" x=\"").Pixels(x - 6 * kPixel);
  } else if (over_width >= warning_width + 12 * kPixel) {
    page->Markup(" text-anchor=\"middle\" x=\"").Pixels(x + over_width / 2);
  } else {
    page->Markup(" x=\"").Pixels(4 * kPixel);
  }
  page->Markup("\" y=\"").Number(kStackTop + kStackHeight / 2 + 4);
  page->Markup("\">").Markup(kWarning).Markup("</text>\n");
}

// The addresses along the axis at `y`: the start, where the free bytes and
// the stack begin, the end of the memory's capacity and the last byte of
// the map, each where it does not crowd the one before.
void AppendTicks(Page* page, const Axis& axis, std::uint64_t y,
                 std::vector<std::uint64_t> inner, std::size_t digits) {
  page->Markup("<line class=\"axis\" x1=\"0\" x2=\"")
      .Number(kMapWidth)
      .Markup("\" y1=\"")
      .Number(y)
      .Markup("\" y2=\"")
      .Number(y)
      .Markup("\"/>\n");
  auto tick = [&](std::uint64_t x, std::uint64_t address,
                  std::string_view anchor) {
    page->Markup("<line class=\"axis\" x1=\"").Pixels(x);
    page->Markup("\" x2=\"").Pixels(x).Markup("\" y1=\"").Number(y);
    page->Markup("\" y2=\"").Number(y + 5).Markup("\"/>");
    page->Markup("<text class=\"tick\" text-anchor=\"").Markup(anchor);
    page->Markup("\" x=\"").Pixels(x).Markup("\" y=\"").Number(y + 17);
    page->Markup("\">").Text(Hex(static_cast<std::uint32_t>(address), digits));
    page->Markup("</text>\n");
  };
  tick(0, axis.start, "start");
  std::uint64_t end_x = kMapWidth * kPixel;
  std::sort(inner.begin(), inner.end());
  std::uint64_t last_x = 0;
  for (std::uint64_t address : inner) {
    std::uint64_t x = axis.X(address);
    if (x < last_x + kTickSpacing || x + kTickSpacing > end_x) continue;
    tick(x, address, "middle");
    last_x = x;
  }
  // The last byte's address, as a part's RAMEND names it.
  tick(end_x, axis.end - 1, "end");
}

// A key of the legend: a swatch of `key`, the look of the map's `key`
// regions (under a class of its own, so that only the map's regions have
// theirs), and what they are.
void AppendLegendItem(Page* page, std::string_view key,
                      std::string_view words) {
  page->Markup("<li><svg width=\"16\" height=\"12\" aria-hidden=\"true\">")
      .Markup("<rect class=\"key-")
      .Markup(key)
      .Markup("\" x=\"0.5\" y=\"0.5\" width=\"15\" height=\"11\"/></svg>")
      .Text(words)
      .Markup("</li>\n");
}

void AppendLegend(Page* page, const MapContents& contents) {
  page->Markup("<ul class=\"legend\">\n");
  AppendLegendItem(page, "label",
                   "a label (its name, address, size and line show on "
                   "pointing at it)");
  if (contents.unknown_size) {
    AppendLegendItem(page, "unknown-size", "a label of a size not known");
  }
  if (contents.unnamed) {
    AppendLegendItem(page, "unnamed", "allocated, no label");
  }
  if (contents.free) AppendLegendItem(page, "free", "free for the stack");
  if (contents.stack) {
    AppendLegendItem(page, "stack", "the stack at its deepest");
  }
  if (contents.overflow) {
    AppendLegendItem(page, "overflow", "the stack over the free bytes");
  }
  if (contents.unbounded) {
    AppendLegendItem(page, "unbounded", "the stack, not bounded");
  }
  page->Markup("</ul>\n");
}

// The segment drawn along its addresses, with its legend and what the
// drawing leaves out or cannot place.
void AppendMap(Page* page, const MemorySegment& segment,
               const StackReport* stack) {
  std::optional<Axis> axis = SegmentAxis(segment);
  if (!axis) return;
  const std::string id = SegmentId(segment);
  const std::size_t digits = HexDigits(segment);
  std::optional<std::uint64_t> memory_end;
  if (segment.start && segment.capacity) {
    memory_end = std::uint64_t{*segment.start} + *segment.capacity;
  }
  const bool stack_lane =
      stack != nullptr && StackAnalysed(*stack) && memory_end;
  const std::uint64_t axis_y =
      stack_lane ? kStackTop + kStackHeight + 8 : kLaneTop + kLaneHeight + 8;
  const std::uint64_t height = axis_y + 24;
  page->Markup("<figure>\n<svg class=\"map\"")
      .Attribute("id", id + "-map")
      .Attribute("data-segment", segment.name)
      .Attribute("data-start", axis->start)
      .Attribute("data-end", axis->end)
      .Attribute("width", kMapWidth)
      .Attribute("height", height)
      .Markup(" viewBox=\"0 0 ")
      .Number(kMapWidth)
      .Markup(" ")
      .Number(height)
      .Markup("\" role=\"img\">\n<title>")
      .Text(SegmentTitle(segment.name))
      .Markup(" from ")
      .Text(Hex(static_cast<std::uint32_t>(axis->start), digits))
      .Markup(" to ")
      .Text(Hex(static_cast<std::uint32_t>(axis->end - 1), digits))
      .Markup(": ")
      .Number(segment.labels.size())
      .Markup(segment.labels.size() == 1 ? " label" : " labels")
      .Markup("</title>\n<rect class=\"lane\"")
      .Box(0, kLaneTop, kMapWidth * kPixel, kLaneHeight)
      .Markup("/>\n");
  MapContents contents;
  std::vector<std::uint64_t> ticks;
  if (stack != nullptr && memory_end) {
    AppendFreeAndStack(page, segment, *stack, *axis, *memory_end, &contents);
    if (segment.free && *segment.free <= *memory_end - axis->start) {
      ticks.push_back(*memory_end - *segment.free);
    }
    if (contents.stack && *stack->bound <= *memory_end - axis->start) {
      ticks.push_back(*memory_end - *stack->bound);
    }
  }
  if (auto unnamed = UnnamedBytes(segment)) {
    std::uint64_t x = axis->X(unnamed->first);
    std::uint64_t width = std::max(axis->X(unnamed->second) - x, kMinimumBlock);
    page->Markup("<rect class=\"unnamed\"")
        .Attribute("data-address", unnamed->first)
        .Attribute("data-size", unnamed->second - unnamed->first)
        .Box(x, kLaneTop, width, kLaneHeight)
        .Markup("><title>")
        .Number(unnamed->second - unnamed->first)
        .Markup(
            " bytes allocated that no label names, taken to follow "
            "the labels</title></rect>\n");
    contents.unnamed = true;
  }
  AppendLabelBlocks(page, segment, *axis, digits, &contents.hidden);
  for (const MemoryLabel& label : segment.labels) {
    if (!label.size) contents.unknown_size = true;
  }
  // Where the labels begin and end: EEPROM data placed with .ORG, say. A
  // tick that falls on another is drawn once.
  if (!segment.labels.empty()) {
    std::uint64_t lowest = axis->end;
    std::uint64_t highest = axis->start;
    for (const MemoryLabel& label : segment.labels) {
      lowest = std::min<std::uint64_t>(lowest, label.address);
      highest = std::max<std::uint64_t>(
          highest, std::uint64_t{label.address} + label.size.value_or(0));
    }
    ticks.push_back(lowest);
    ticks.push_back(highest);
  }
  if (memory_end && *memory_end < axis->end) {
    std::uint64_t x = axis->X(*memory_end);
    page->Markup("<line class=\"capacity-end\" x1=\"").Pixels(x);
    page->Markup("\" x2=\"").Pixels(x).Markup("\" y1=\"0\" y2=\"");
    page->Number(axis_y).Markup("\"/>\n");
    ticks.push_back(*memory_end);
  }
  AppendTicks(page, *axis, axis_y, std::move(ticks), digits);
  page->Markup("</svg>\n<figcaption>\n");
  AppendLegend(page, contents);
  if (contents.hidden > 0) {
    page->Markup("<p class=\"note\"")
        .Attribute("data-hidden", contents.hidden)
        .Markup(">")
        .Number(contents.hidden)
        .Markup(contents.hidden == 1 ? " label is" : " labels are")
        .Markup(
            " too small to draw separately: each block reaches over "
            "those just above it, as its title tells.</p>\n");
  }
  if (contents.overflow) {
    page->Markup(
            "<p class=\"note warning\">The stack reaches into the "
            "variables: at its deepest it takes ")
        .Number(static_cast<std::uint64_t>(-*stack->margin))
        .Markup(" bytes more than are free.</p>\n");
  }
  if (!segment.start) {
    page->Markup(
        "<p class=\"note\">The start of the memory is not known: "
        "the map starts at the lowest label.</p>\n");
  }
  if (!memory_end) {
    page->Markup(
        "<p class=\"note\">The capacity is not known: the map ends "
        "at the end of the highest label");
    if (stack != nullptr) {
      page->Markup(", and neither the free bytes nor the stack can be placed");
    }
    page->Markup(".</p>\n");
  } else if (*memory_end < axis->end) {
    page->Markup(
        "<p class=\"note\">Labels lie beyond the part's capacity, "
        "whose end the dashed line marks.</p>\n");
  }
  page->Markup("</figcaption>\n</figure>\n");
}

void AppendFigures(Page* page, const MemorySegment& segment) {
  auto figure = [page](std::string_view name, const std::string& value) {
    page->Markup("<dt>").Markup(name).Markup("</dt><dd>").Text(value);
    page->Markup("</dd>");
  };
  page->Markup("<dl class=\"figures\">");
  figure("Start", segment.start ? Hex(*segment.start) : "?");
  figure("Capacity", Bytes(segment.capacity));
  std::string used = Bytes(segment.used);
  if (std::optional<std::uint64_t> tenths = UsedTenthsOfPercent(segment)) {
    used += " (" + PercentText(*tenths) + "%)";
  }
  figure("Used", used);
  if (segment.name == ".DSEG") {
    figure("Free", Bytes(segment.free) + " for the stack");
  }
  page->Markup("</dl>\n");
}

void AppendStack(Page* page, const StackReport& stack) {
  if (!StackAnalysed(stack)) return;
  page->Markup("<h3>Stack</h3>\n");
  if (stack.return_address) {
    page->Markup("<p>A call's return address takes ")
        .Text(Bytes(stack.return_address))
        .Markup(".</p>\n");
  }
  if (!stack.entries.empty()) {
    page->Markup(
        "<table class=\"stack-table\">\n<thead><tr>"
        "<th scope=\"col\" class=\"num\">Vector</th><th scope=\"col\">Name</th>"
        "<th scope=\"col\">Address</th><th scope=\"col\">Handler</th>"
        "<th scope=\"col\" class=\"num\">Depth</th>"
        "<th scope=\"col\">Deepest path</th></tr></thead>\n<tbody>\n");
    for (const StackEntry& entry : stack.entries) {
      page->Markup("<tr><td class=\"num\">").Number(entry.vector);
      page->Markup("</td><td>").Text(entry.name.empty() ? "?" : entry.name);
      page->Markup("</td><td class=\"addr\">").Text(Hex(entry.address));
      page->Markup("</td><td>").Text(entry.handler);
      page->Markup("</td><td class=\"num\">")
          .Text(entry.depth ? Bytes(entry.depth) : "?");
      page->Markup("</td><td class=\"path\">");
      if (!entry.path.empty()) {
        page->Markup("<ol class=\"path-steps\">");
        for (const StackStep& step : entry.path) {
          page->Markup("<li>").Text(StepText(step)).Markup("</li>");
        }
        page->Markup("</ol>");
      }
      page->Markup("</td></tr>\n");
    }
    page->Markup(
        "</tbody>\n</table>\n<p class=\"note\">Code addresses are "
        "word addresses, as the listing prints them.</p>\n");
  }
  const char* state = "unbounded";
  if (stack.bound) {
    state = !stack.margin ? "unknown" : *stack.margin >= 0 ? "fits" : "over";
  }
  page->Markup("<div class=\"bound ")
      .Markup(state)
      .Markup("\"><p>")
      .Text(StackBoundText(stack))
      .Markup("</p>\n");
  if (!stack.bound) {
    page->Markup("<ul class=\"reasons\">\n");
    for (const StackReason& reason : stack.reasons) {
      page->Markup("<li>").Text(ReasonText(reason)).Markup("</li>\n");
    }
    page->Markup("</ul>\n");
  }
  page->Markup("</div>\n");
}

void AppendLabelTable(Page* page, const MemorySegment& segment) {
  page->Markup("<h3>Labels</h3>\n");
  if (segment.labels.empty()) {
    page->Markup("<p class=\"empty\">No labels.</p>\n");
    return;
  }
  const std::size_t digits = HexDigits(segment);
  page->Markup("<table class=\"labels\"")
      .Attribute("data-segment", segment.name)
      .Markup(
          ">\n<thead><tr><th scope=\"col\">Name</th>"
          "<th scope=\"col\" data-sort=\"number\">Address</th>"
          "<th scope=\"col\" class=\"num\" data-sort=\"number\">Size</th>"
          "<th scope=\"col\" class=\"num\" data-sort=\"number\">Line</th>"
          "</tr></thead>\n<tbody>\n");
  for (const MemoryLabel& label : segment.labels) {
    page->Markup("<tr><td>").Text(label.name);
    page->Markup("</td><td class=\"addr\">").Text(Hex(label.address, digits));
    page->Markup("</td><td class=\"num\">");
    if (label.size) {
      page->Number(*label.size);
    } else {
      page->Markup("?");
    }
    page->Markup("</td><td class=\"num\">").Number(label.line);
    page->Markup("</td></tr>\n");
  }
  page->Markup("</tbody>\n</table>\n");
}

// Room for the whole page: each label is a row of the tables, the maps
// hold a few hundred blocks at most.
std::size_t PageSize(const MemoryReport& report) {
  std::size_t size = 64 * 1024 + 6 * report.listing.size();
  for (const MemorySegment& segment : report.segments) {
    for (const MemoryLabel& label : segment.labels) {
      // Escaping can make a name six times as long.
      size += 6 * label.name.size() + 120;
    }
  }
  for (const StackEntry& entry : report.stack.entries) {
    size += 256 + 96 * entry.path.size();
  }
  return size + 160 * report.stack.reasons.size();
}

}  // namespace

// The page is well-formed XML as well as HTML: every element closed, no
// entity but XML's own, so that any XML parser can check it.
std::string FormatHtmlReport(const MemoryReport& report) {
  Page page(PageSize(report));
  const std::string_view file = FileName(report.listing);
  page.Markup(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
      "<meta charset=\"utf-8\"/>\n"
      // Nothing outside the page: no fonts, styles, scripts or images to
      // fetch, and the favicon a browser would ask for is none.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
      "'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
      "img-src data:\"/>\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\"/>\n"
      "<meta name=\"color-scheme\" content=\"light dark\"/>\n"
      "<link rel=\"icon\" href=\"data:,\"/>\n<title>");
  page.Text(file).Markup(": memory report</title>\n<style>");
  page.Markup(kStyle).Markup("</style>\n</head>\n<body>\n").Markup(kPatterns);
  page.Markup("<header>\n<p class=\"kicker\">Memory report</p>\n<h1>");
  page.Text(file).Markup("</h1>\n<dl class=\"facts\">");
  page.Markup("<dt>Assembler</dt><dd>")
      .Text(report.assembler.empty() ? "?" : report.assembler)
      .Markup("</dd><dt>Part</dt><dd>")
      .Text(report.device.value_or("?"))
      .Markup("</dd><dt>Listing</dt><dd class=\"path\">")
      .Text(report.listing)
      .Markup("</dd></dl>\n</header>\n<main>\n");
  AppendUse(&page, report);
  for (const MemorySegment& segment : report.segments) {
    const bool sram = segment.name == ".DSEG";
    page.Markup("<section class=\"segment\"")
        .Attribute("id", SegmentId(segment))
        .Attribute("data-segment", segment.name)
        .Markup(">\n<h2>")
        .Text(SegmentTitle(segment.name))
        .Markup("</h2>\n");
    AppendFigures(&page, segment);
    AppendMap(&page, segment, sram ? &report.stack : nullptr);
    if (sram) AppendStack(&page, report.stack);
    AppendLabelTable(&page, segment);
    page.Markup("</section>\n");
  }
  page.Markup(
      "</main>\n<footer><p>The same figures as quorvane's text, JSON and CSV "
      "reports of the listing. Data addresses are in bytes.</p></footer>\n"
      "<script>");
  page.Markup(kScript).Markup("</script>\n</body>\n</html>\n");
  return page.Take();
}

}  // namespace quorvane
