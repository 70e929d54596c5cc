// XASMAVR, a cross assembler in the style of the classic ones, with pages:
//
//   <FF>AVR Macro-Assembler, Version 2.1        29/12/2024  PAGE   1
//   Test: Macros     ;                                   <- the title
//   <blank>
//    LOC       OBJ                   LINE   SOURCE       <- column titles
//   <blank>
//                                      24   .DSEG
//    00002000                  :D      26   _sramStart:  <- segment mark
//    00001000  01              :E      60   .DB $01         and macro mark
//    00000222  0001            :C                        <- data alone
//   USER SYMBOLS                                         <- the tables
//
// Every page starts with that heading again. The source text starts in the
// column of the title "SOURCE".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conversion/layouts/layout_text.h"
#include "conversion/layouts/layouts.h"

namespace quorvane {

namespace {

constexpr std::string_view kHeaderWord = "AVR Macro-Assembler, Version";
constexpr std::string_view kSourceTitle = "SOURCE";
// Where the version 2.1 puts the source text, for a listing without
// column titles in its head.
constexpr std::size_t kSourceColumn = 40;
// The blanks between the line number and the source text.
constexpr std::size_t kGap = 3;

// What the columns before the source text may hold: the address, code or
// data, the segment mark with its colon, the macro mark, the line number.
const ByteSet kColumnBytes([](char c) {
  return c == ' ' || c == ':' || c == '+' || IsHexDigit(c);
});

// The segment the mark ":C", ":D" or ":E" at `colon` in `columns` names.
SegmentProof MarkProof(std::string_view columns, std::size_t colon) {
  if (colon == std::string_view::npos || colon + 1 >= columns.size()) {
    return SegmentProof::kNone;
  }
  switch (columns[colon + 1]) {
    case 'C':
      return SegmentProof::kCode;
    case 'D':
      return SegmentProof::kData;
    case 'E':
      return SegmentProof::kEeprom;
    default:
      return SegmentProof::kNone;
  }
}

class XasmavrLayout : public ListingLayout {
 public:
  XasmavrLayout(std::string version, std::size_t source_column)
      : version_(std::move(version)), source_column_(source_column) {}

  std::string Name() const override { return "XASMAVR " + version_; }

  std::string_view QuietLineStarts() const override { return "UA"; }

  bool MarksSegmentAfterColon() const override { return true; }

  bool ProvesDataSegments() const override { return true; }

  LayoutLine Read(std::string_view line) const override {
    if (line.empty() || line[0] != ' ') {
      if (StartsWith(line, "USER SYMBOLS") ||
          StartsWith(line, "ASSEMBLY COMPLETE")) {
        return {LineRole::kEnd, {}};
      }
      return {LineRole::kOther, {}};
    }
    std::string_view columns = line.substr(0, source_column_);
    if (!kColumnBytes.HoldsAll(columns.data(), columns.size())) {
      return {LineRole::kOther, {}};
    }
    // The line number ends just before the gap; a line whose columns end
    // before it is data alone.
    const std::size_t number_end = source_column_ - kGap;
    const std::size_t colon = columns.find(':');
    if (line.size() >= number_end && IsDigit(line[number_end - 1]) &&
        AllAre(line.substr(number_end, kGap), ' ')) {
      return {LineRole::kSource, line.substr(columns.size()),
              MarkProof(columns, colon)};
    }
    if (line.size() < number_end && colon != std::string_view::npos) {
      return {LineRole::kColumnsOnly, {}, MarkProof(columns, colon)};
    }
    // A line number wider than its column (a millionth line) pushes the
    // source text right, the gap kept.
    if (line.size() > number_end && IsDigit(line[number_end - 1])) {
      std::size_t end = number_end;
      while (end < line.size() && IsDigit(line[end])) ++end;
      if (line.size() >= end + kGap && AllAre(line.substr(end, kGap), ' ')) {
        return {LineRole::kSource, line.substr(end + kGap),
                MarkProof(columns, colon)};
      }
    }
    return {LineRole::kOther, {}};
  }

  // Eight digits after the first blank.
  std::optional<std::uint32_t> Address(std::string_view line) const override {
    constexpr std::size_t kWidth = 8;
    if (line.size() <= kWidth + 1 || line[0] != ' ' || line[kWidth + 1] != ' ') {
      return std::nullopt;
    }
    return HexValue(line.substr(1, kWidth));
  }

  // Each block, its end exclusive, and each segment's total:
  //    Info - Memory segments organization
  //           DSEG: Start = 0x00002000  End = 0x00002002  Size = 2 byte(s)
  //           DSEG: Data size = 2 bytes
  void ReadAfterProgram(std::string_view line,
                        ListingFacts* facts) const override {
    const std::vector<std::string_view> words = Words(line);
    if (words.size() < 5) return;
    int segment = words[0] == "DSEG:" ? 0 : words[0] == "ESEG:" ? 1 : -1;
    if (segment < 0) return;
    SegmentSummary& summary = facts->segments[segment];
    if (words.size() >= 7 && words[1] == "Start" && words[2] == "=" &&
        words[4] == "End" && words[5] == "=") {
      std::optional<std::uint32_t> start = NumberAt(words[3]);
      std::optional<std::uint32_t> end = NumberAt(words[6]);
      if (start && end && *end >= *start) {
        summary.blocks.push_back({*start, *end});
        summary.blocks_exact = true;
      }
    } else if (words[1] == "Data" && words[2] == "size" && words[3] == "=") {
      summary.used = NumberAt(words[4]);
    }
  }

 private:
  std::string version_;
  std::size_t source_column_;
};

}  // namespace

std::unique_ptr<ListingLayout> TryXasmavrLayout(std::string_view head) {
  std::vector<std::string_view> lines = FirstLines(head, 8);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    // A page starts with a form feed.
    if (!line.empty() && line[0] == '\f') line.remove_prefix(1);
    if (!StartsWith(line, kHeaderWord)) continue;
    std::string version(VersionAfter(line, kHeaderWord));
    std::size_t column = kSourceColumn;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      std::size_t title = lines[j].find(kSourceTitle);
      if (title != std::string_view::npos && lines[j].find("LINE") < title &&
          title > kGap + 1) {
        column = title;
        break;
      }
    }
    return std::make_unique<XasmavrLayout>(version, column);
  }
  return nullptr;
}

}  // namespace quorvane
