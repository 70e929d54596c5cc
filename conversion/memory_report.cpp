/*
 * Turns a MemoryReport into the text, JSON or CSV report, or hands it to FormatHtmlReport for
 * HTML, with FormatMemoryReport choosing the formatter and ReportFormatForPath choosing the format
 * from a file name. The helpers in memory_report_internal work out the shared figures (per cent
 * used, hex addresses, byte counts, stack wording) and check UTF-8 so names taken from the listing
 * can be escaped. Each formatter starts from a string reserved by ReservedFor and appends
 * everything in one pass. JSON lists SRAM, EEPROM, then program memory, while the text report puts
 * program memory first and the stack analysis after the SRAM labels; CSV lists only the labels of
 * SRAM and EEPROM.
 */
#include "conversion/memory_report.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/ascii_case.h"
#include "conversion/memory_report_format.h"
#include "conversion/memory_report_html.h"
#include "runtime/large_pages.h"

namespace quorvane {
namespace memory_report_internal {
namespace {

// From this size on a text is worth large pages.
constexpr std::size_t kLargeText = std::size_t{2} << 20;

}  // namespace

// Returns an empty string whose capacity already holds `size` bytes; from 2 MiB on, that buffer is
// also advised onto large pages.
std::string ReservedText(std::size_t size) {
  std::string out;
  out.reserve(size);
  if (size >= kLargeText) AdviseLargePages(out.data(), out.capacity());
  return out;
}

// Worked out in integers so that every platform prints the same figure: C
// libraries round a tie in printf("%.1f") differently.
std::optional<std::uint64_t> UsedTenthsOfPercent(const MemorySegment& segment) {
  // Unknown figures, or a capacity of zero, give no percentage, so the division below never
  // divides by zero.
  if (!segment.used || !segment.capacity || *segment.capacity == 0) {
    return std::nullopt;
  }
  std::uint64_t capacity = *segment.capacity;
  // Rounds used * 1000 / capacity half up. For example, 18 bytes of 128 give (36000 + 128) / 256 =
  // 141 tenths, which prints as 14.1.
  return (std::uint64_t{*segment.used} * 2000 + capacity) / (2 * capacity);
}

// 141 gives "14.1" and 1000 gives "100.0"; there is always exactly one decimal digit.
std::string PercentText(std::uint64_t tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// The do-while writes "0" for a zero value. Padding only widens the text and never cuts digits, so
// 0x60 with 4 digits gives "0x0060" and 0x12345 with 4 digits gives "0x12345".
std::string Hex(std::uint32_t value, std::size_t digits) {
  std::string text;
  do {
    text.insert(text.begin(), kHexDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  return "0x" + text;
}

std::string Bytes(const std::optional<std::uint32_t>& count) {
  // An unknown count prints as "?". A count of exactly 1 takes the singular "byte".
  if (!count) return "?";
  return std::to_string(*count) + (*count == 1 ? " byte" : " bytes");
}

std::string SegmentTitle(const std::string& name) {
  if (name == ".CSEG") return "Program memory (.CSEG)";
  if (name == ".DSEG") return "SRAM (.DSEG)";
  if (name == ".ESEG") return "EEPROM (.ESEG)";
  // Any other name is shown as it stands.
  return name;
}

std::string StepText(const StackStep& step) {
  // A step without a label shows its address twice: once in place of the name and once in the
  // brackets.
  return (step.label.empty() ? Hex(step.address) : step.label) + " (" +
         Hex(step.address) + ", line " + std::to_string(step.line) + ")";
}

std::string ReasonText(const StackReason& reason) {
  // A line of 0 means no one line shows the reason, so only its text is printed.
  if (reason.line == 0) return reason.text;
  return "line " + std::to_string(reason.line) + " (" + Hex(reason.address) +
         "): " + reason.text;
}

bool StackAnalysed(const StackReport& stack) {
  // There is nothing to show when there are neither entries nor reasons.
  return !stack.entries.empty() || !stack.reasons.empty();
}

// An unknown bound prints "Not bounded:", which AppendStackText then follows with the reasons.
// Otherwise the wording depends on whether the margin is known and non-negative, known and
// negative (printed as its magnitude), or unknown.
std::string StackBoundText(const StackReport& stack) {
  if (!stack.bound) return "Not bounded:";
  std::string text = "Bound: " + Bytes(stack.bound);
  if (stack.margin && *stack.margin >= 0) {
    return text + ", fits in the " + Bytes(stack.free) + " free with " +
           std::to_string(*stack.margin) + " to spare";
  }
  if (stack.margin) {
    return text + ", over the " + Bytes(stack.free) + " free by " +
           std::to_string(-*stack.margin) + ": does not fit";
  }
  return text + "; the free bytes are not known";
}

// Gives the byte length of the UTF-8 character that starts `text`, or 0 where those bytes do not
// form one; `text` must not be empty. The narrowed range for the second byte rejects overlong
// forms (C0, C1, E0 below A0, F0 below 90), surrogates (ED above 9F) and code points above
// U+10FFFF (F4 above 8F, and F5 and up).
std::size_t Utf8CharacterLength(std::string_view text) {
  auto byte = [text](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut short by the end of `text` counts as invalid, not as a shorter character.
  if (text.size() < length) return 0;
  if (byte(1) < second_low || byte(1) > second_high) return 0;
  // From the third byte on, only the 10xxxxxx continuation form is checked; the second byte's
  // range was checked just above.
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// `character` must be one whole character of 1 to 4 bytes, as Utf8CharacterLength measures it. The
// mask keeps the lead byte's payload bits, and each continuation byte then adds 6 bits; for
// example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
char32_t Utf8CodePoint(std::string_view character) {
  static constexpr unsigned char kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
  char32_t code = static_cast<unsigned char>(character[0]) &
                  kLeadBits[character.size() - 1];
  for (std::size_t i = 1; i < character.size(); ++i) {
    code = (code << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
  }
  return code;
}

void AppendNumber(std::string* out, std::uint64_t number) {
  // Twenty digits hold the largest std::uint64_t, so to_chars cannot run out of room here.
  char digits[20];
  char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out->append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace memory_report_internal

namespace {

using memory_report_internal::AppendNumber;
using memory_report_internal::AppendUtf8;
using memory_report_internal::Bytes;
using memory_report_internal::Hex;
using memory_report_internal::kHexDigits;
using memory_report_internal::PercentText;
using memory_report_internal::ReasonText;
using memory_report_internal::ReservedText;
using memory_report_internal::SegmentTitle;
using memory_report_internal::StackAnalysed;
using memory_report_internal::StackBoundText;
using memory_report_internal::StepText;
using memory_report_internal::UsedTenthsOfPercent;

// The text report's bar, in cells: fine enough to see a few per cent, short
// enough to sit beside the figures.
constexpr std::uint64_t kBarCells = 20;

bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
  // The size test comes first, so substr is only ever called with a tail no longer than the text.
  return text.size() >= tail.size() &&
         EqualsIgnoringCase(text.substr(text.size() - tail.size()), tail);
}

// Names and paths are bytes from the listing, which may be in any code page:
// each byte that is not part of a UTF-8 character becomes U+FFFD, so the
// document stays valid whatever the listing held. The control characters
// (C0, DEL and C1) are escaped so that no reader shows them raw.
void AppendJsonString(std::string* out, std::string_view text) {
  out->push_back('"');
  // The callback returns true where it wrote an escape and false for a character that needs none.
  AppendUtf8(out, text, "\"\\", [](std::string* escaped, char32_t code) {
    if (code == '"' || code == '\\') {
      escaped->push_back('\\');
      escaped->push_back(static_cast<char>(code));
    } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
      escaped->append("\\u00");
      escaped->push_back(kHexDigits[code >> 4]);
      escaped->push_back(kHexDigits[code & 0xF]);
    } else {
      return false;
    }
    return true;
  });
  out->push_back('"');
}

// An empty text with room for the report in any format, so that a report
// of many labels is written without moving, into large pages where the
// system has them: its small pages would each cost a fault.
std::string ReservedFor(const MemoryReport& report) {
  // The 1024 bytes cover the fixed text and the segment and stack figures. The reserve is only an
  // estimate: a longer report still appends correctly, and the string simply grows.
  std::size_t size = 1024 + report.listing.size();
  for (const MemorySegment& segment : report.segments) {
    for (const MemoryLabel& label : segment.labels) {
      // Escaping can make a name six times as long.
      size += 6 * label.name.size() + 80;
    }
  }
  return ReservedText(size);
}

template <typename Number>
std::string JsonNumber(const std::optional<Number>& number) {
  // An unknown value is written as JSON null.
  return number ? std::to_string(*number) : "null";
}

// An empty list is written as "[]". Otherwise each reason sits on its own line after `indent`, and
// the closing bracket goes back to `indent`. The separator is a newline before the first item and
// ",\n" before each one after it.
void AppendReasonsJson(std::string* out, const std::vector<StackReason>& reasons,
                       const char* indent) {
  *out += "[";
  const char* separator = "\n";
  for (const StackReason& reason : reasons) {
    *out += separator;
    separator = ",\n";
    *out += indent;
    *out += "  {\"line\": " +
            (reason.line == 0 ? std::string("null")
                              : std::to_string(reason.line)) +
            ", \"address\": " + std::to_string(reason.address) +
            ", \"text\": ";
    AppendJsonString(out, reason.text);
    *out += "}";
  }
  if (!reasons.empty()) {
    *out += "\n";
    *out += indent;
  }
  *out += "]";
}

void AppendStackJson(std::string* out, const StackReport& stack) {
  *out += "{\n    \"bound\": " + JsonNumber(stack.bound);
  *out += ",\n    \"free\": " + JsonNumber(stack.free);
  *out += ",\n    \"margin\": " + JsonNumber(stack.margin);
  *out += ",\n    \"return_address\": " + JsonNumber(stack.return_address);
  *out += ",\n    \"entries\": [";
  const char* separator = "\n";
  for (const StackEntry& entry : stack.entries) {
    *out += separator;
    separator = ",\n";
    *out += "      {\"vector\": " + std::to_string(entry.vector) + ", \"name\": ";
    AppendJsonString(out, entry.name);
    *out += ", \"address\": " + std::to_string(entry.address) +
            ", \"handler\": ";
    // An entry without a handler label gets null rather than an empty string.
    if (entry.handler.empty()) {
      *out += "null";
    } else {
      AppendJsonString(out, entry.handler);
    }
    *out += ", \"depth\": " + JsonNumber(entry.depth) + ",\n       \"path\": [";
    const char* step_separator = "";
    // The steps are written on one line, joined by ", ".
    for (const StackStep& step : entry.path) {
      *out += step_separator;
      step_separator = ", ";
      *out += "{\"label\": ";
      if (step.label.empty()) {
        *out += "null";
      } else {
        AppendJsonString(out, step.label);
      }
      *out += ", \"address\": " + std::to_string(step.address) +
              ", \"line\": " + std::to_string(step.line) + "}";
    }
    *out += "],\n       \"reasons\": ";
    AppendReasonsJson(out, entry.reasons, "       ");
    *out += "}";
  }
  *out += stack.entries.empty() ? "]" : "\n    ]";
  *out += ",\n    \"reasons\": ";
  AppendReasonsJson(out, stack.reasons, "    ");
  *out += "\n  }";
}

std::string FormatJson(const MemoryReport& report) {
  std::string out = ReservedFor(report);
  out += "{\n  \"listing\": ";
  AppendJsonString(&out, report.listing);
  out += ",\n  \"assembler\": ";
  AppendJsonString(&out, report.assembler);
  out += ",\n  \"device\": ";
  // An unknown part is written as null.
  if (report.device) {
    AppendJsonString(&out, *report.device);
  } else {
    out += "null";
  }
  out += ",\n  \"segments\": [";
  const char* segment_separator = "\n";
  // Program memory last: readers of the earlier reports found SRAM and
  // EEPROM first and second.
  const MemorySegment* segments[] = {&report.segments[0], &report.segments[1],
                                     &report.code};
  for (const MemorySegment* each : segments) {
    const MemorySegment& segment = *each;
    out += segment_separator;
    segment_separator = ",\n";
    out += "    {\n      \"name\": ";
    AppendJsonString(&out, segment.name);
    out += ",\n      \"start\": " + JsonNumber(segment.start);
    out += ",\n      \"capacity\": " + JsonNumber(segment.capacity);
    out += ",\n      \"used\": " + JsonNumber(segment.used);
    out += ",\n      \"free\": " + JsonNumber(segment.free);
    out += ",\n      \"labels\": [";
    // One label a line: a long map stays readable and diffs line by line.
    const char* label_separator = "\n";
    for (const MemoryLabel& label : segment.labels) {
      out += label_separator;
      label_separator = ",\n";
      out += "        {\"name\": ";
      AppendJsonString(&out, label.name);
      // Numbers appended in place: a report may have a hundred thousand.
      out += ", \"address\": ";
      AppendNumber(&out, label.address);
      out += ", \"size\": ";
      if (label.size) {
        AppendNumber(&out, *label.size);
      } else {
        out += "null";
      }
      out += ", \"line\": ";
      AppendNumber(&out, label.line);
      out += '}';
    }
    // A segment without labels gives "[]" on its own line.
    out += segment.labels.empty() ? "]" : "\n      ]";
    // After the keys every reader knows, as later keys are to come.
    std::optional<std::uint64_t> tenths = UsedTenthsOfPercent(segment);
    out += ",\n      \"used_percent\": ";
    // Written unquoted, so it is a JSON number such as 14.1, or null where UsedTenthsOfPercent
    // gives none.
    out += tenths ? PercentText(*tenths) : "null";
    out += "\n    }";
  }
  out += "\n  ],\n  \"stack\": ";
  AppendStackJson(&out, report.stack);
  out += "\n}\n";
  return out;
}

// RFC 4180: quoted only where the field would otherwise be read wrongly.
void AppendCsvField(std::string* out, std::string_view field) {
  // A field containing no comma, quote, CR or LF is written as it is. Otherwise it is quoted and
  // each quote is doubled, so a"b becomes "a""b".
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out->append(field);
    return;
  }
  out->push_back('"');
  for (char c : field) {
    if (c == '"') out->push_back('"');
    out->push_back(c);
  }
  out->push_back('"');
}

// Only SRAM and EEPROM rows are written, since program memory lists no labels. Addresses are
// decimal, and an unknown size leaves its field empty.
std::string FormatCsv(const MemoryReport& report) {
  std::string out = ReservedFor(report);
  out += "segment,name,address,size,line\n";
  for (const MemorySegment& segment : report.segments) {
    for (const MemoryLabel& label : segment.labels) {
      AppendCsvField(&out, segment.name);
      out.push_back(',');
      AppendCsvField(&out, label.name);
      out += "," + std::to_string(label.address) + ",";
      if (label.size) out += std::to_string(*label.size);
      out += "," + std::to_string(label.line) + "\n";
    }
  }
  return out;
}

// Rounded to the nearest cell, but any use shows and only a full memory
// fills the bar; beyond full the bar stays full and the per cent tells.
std::string Bar(std::uint64_t used, std::uint64_t capacity) {
  // `capacity` must not be 0; FormatText only calls this where UsedTenthsOfPercent gave a figure.
  // The expression rounds to the nearest of 20 cells: 18 of 128 gives (720 + 128) / 256 = 3 cells.
  std::uint64_t filled = (used * kBarCells * 2 + capacity) / (2 * capacity);
  // A use too small to round up to a cell still shows one.
  if (used > 0 && filled == 0) filled = 1;
  // Memory that is not full never shows all 20 cells, even at 99.9%.
  if (used < capacity && filled >= kBarCells) filled = kBarCells - 1;
  // Use beyond capacity would round past 20 cells, so it is clamped to a full bar.
  filled = std::min(filled, kBarCells);
  return "[" + std::string(filled, '#') + std::string(kBarCells - filled, '.') +
         "]";
}

std::string PadLeft(const std::string& text, std::size_t width) {
  // Text wider than `width` is returned whole, never cut.
  return std::string(width - std::min(width, text.size()), ' ') + text;
}

std::string PadRight(const std::string& text, std::size_t width) {
  return text + std::string(width - std::min(width, text.size()), ' ');
}

void AppendLabelTable(std::string* out, const MemorySegment& segment) {
  if (segment.labels.empty()) {
    *out += "  No labels.\n";
    return;
  }
  // Widths start at the header words: 4 for "Size" and "Line", and 7 for "Address". An unknown
  // size is the one-character "?".
  std::uint32_t highest_address = 0;
  std::size_t size_width = 4;
  std::size_t line_width = 4;
  for (const MemoryLabel& label : segment.labels) {
    highest_address = std::max(highest_address, label.address);
    size_width = std::max(size_width,
                          label.size ? std::to_string(*label.size).size() : 1);
    line_width = std::max(line_width, std::to_string(label.line).size());
  }
  // Every address as wide as the highest, so the column lines up.
  std::size_t hex_digits = Hex(highest_address).size() - 2;
  std::size_t address_width = std::max<std::size_t>(7, hex_digits + 2);
  auto row = [&](const std::string& address, const std::string& size,
                 const std::string& line, std::string_view name) {
    *out += "  " + PadRight(address, address_width) + "  " +
            PadLeft(size, size_width) + "  " + PadLeft(line, line_width) + "  ";
    // The name is appended last and unpadded, so a long name never shifts the other columns.
    out->append(name);
    out->push_back('\n');
  };
  row("Address", "Size", "Line", "Name");
  for (const MemoryLabel& label : segment.labels) {
    row(Hex(label.address, hex_digits),
        label.size ? std::to_string(*label.size) : "?",
        std::to_string(label.line), label.name);
  }
}

void AppendStackText(std::string* out, const StackReport& stack) {
  // Nothing was analysed: a report made without the listing's code.
  if (!StackAnalysed(stack)) return;
  *out += "  Stack";
  if (stack.return_address) {
    *out += ", a call's return address taking " +
            Bytes(stack.return_address);
  }
  *out += ":\n";
  for (const StackEntry& entry : stack.entries) {
    *out += "    " + (entry.name.empty() ? std::string("?") : entry.name) +
            " (vector " + std::to_string(entry.vector) + " at " +
            Hex(entry.address) + ")";
    if (!entry.handler.empty()) *out += " " + entry.handler;
    *out += ": " + (entry.depth ? Bytes(entry.depth) : std::string("?")) + "\n";
    if (!entry.path.empty()) {
      *out += "      deepest: ";
      for (std::size_t i = 0; i < entry.path.size(); ++i) {
        if (i > 0) *out += " -> ";
        *out += StepText(entry.path[i]);
      }
      *out += "\n";
    }
  }
  *out += "    " + StackBoundText(stack) + "\n";
  // The reasons are listed only under "Not bounded:"; a bounded stack has none to show.
  if (stack.bound) return;
  for (const StackReason& reason : stack.reasons) {
    *out += "      " + ReasonText(reason) + "\n";
  }
}

// For example:
//
//   Listing:   firmware/blink.lst
//   Assembler: AVRASM2 2.2.7
//   Device:    ATtiny2313A
//
//   SRAM (.DSEG): start 0x0060, capacity 128 bytes
//     Used: 18 bytes  [###.................] 14.1%
//     Free: 110 bytes for the stack
//     Address  Size  Line  Name
//     0x0060      1   917  MCU_STATE
//     0x0061     16   920  RX_BUFFER
//     0x0061     16   921  RX_QUEUE
//     0x0071      ?   925  SCRATCH
//
//   EEPROM (.ESEG): start 0x0000, capacity ?
//     Used: 40 bytes
//     No labels.
std::string FormatText(const MemoryReport& report) {
  std::string out = ReservedFor(report);
  out += "Listing:   " + report.listing + "\n";
  out += "Assembler: " + (report.assembler.empty() ? "?" : report.assembler);
  out += "\nDevice:    " + report.device.value_or("?") + "\n";
  // Program memory comes first here, unlike in the JSON report.
  const MemorySegment* segments[] = {&report.code, &report.segments[0],
                                     &report.segments[1]};
  for (const MemorySegment* each : segments) {
    const MemorySegment& segment = *each;
    const bool code = segment.name == ".CSEG";
    out += "\n" + SegmentTitle(segment.name) + ": start ";
    out += segment.start ? Hex(*segment.start) : "?";
    out += ", capacity " + Bytes(segment.capacity) + "\n";
    out += "  Used: " + Bytes(segment.used);
    // A percentage exists only where `used` and a non-zero `capacity` are known, which is exactly
    // what Bar needs.
    if (std::optional<std::uint64_t> tenths = UsedTenthsOfPercent(segment)) {
      out += "  " + Bar(*segment.used, *segment.capacity) + " " +
             PercentText(*tenths) + "%";
    }
    out += "\n";
    // Only SRAM gets the free line and the stack section, and program memory gets neither a free
    // line nor a label table.
    if (segment.name == ".DSEG") {
      out += "  Free: " + Bytes(segment.free) + " for the stack\n";
      AppendLabelTable(&out, segment);
      AppendStackText(&out, report.stack);
    } else if (!code) {
      AppendLabelTable(&out, segment);
    }
  }
  return out;
}

}  // namespace

ReportFormat ReportFormatForPath(std::string_view path) {
  // The tests look at the end of the whole path, so "map.JSON" gives JSON and a name with none of
  // these endings gives text.
  if (EndsWithIgnoringCase(path, ".json")) return ReportFormat::kJson;
  if (EndsWithIgnoringCase(path, ".csv")) return ReportFormat::kCsv;
  if (EndsWithIgnoringCase(path, ".html") ||
      EndsWithIgnoringCase(path, ".htm")) {
    return ReportFormat::kHtml;
  }
  return ReportFormat::kText;
}

std::string FormatMemoryReport(const MemoryReport& report,
                               ReportFormat format) {
  // kText leaves the switch, so text is also what any value not handled above gets.
  switch (format) {
    case ReportFormat::kJson:
      return FormatJson(report);
    case ReportFormat::kCsv:
      return FormatCsv(report);
    case ReportFormat::kHtml:
      return FormatHtmlReport(report);
    case ReportFormat::kText:
      break;
  }
  return FormatText(report);
}

}  // namespace quorvane
