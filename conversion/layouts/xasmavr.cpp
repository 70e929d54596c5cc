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
//
// The code segment comes in two models, and a listing may switch between
// them. The word model, the default, gives word addresses, and code and
// .DW data as words, every letter in lower case:
//
//    00000023  940e 000a       :C      62           call    10
//
// the byte model (.MODEL BYTE) byte addresses, and instructions as the
// bytes the part stores, low byte first, every letter in upper case:
//
//    0000020C  0C 94 06 01     :C +   150   mtst_00030001:  jmp ...
//
// In both a .DB shows bytes, and a .DW words.

#include <algorithm>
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
// How many lines of the head are looked at for the model of the code
// segment.
constexpr std::size_t kHeadLines = 4000;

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

// The most bytes a CodeLine holds.
constexpr std::size_t kCodeBytes = 2 * kCodeLineWords;

// What the columns of a line of the code segment hold, the model not yet
// applied.
struct CodeColumns {
  std::uint32_t address;
  // The bytes as the part stores them: a word's low byte first.
  std::uint8_t bytes[kCodeBytes];
  std::size_t count;
  // Whether the line shows words (of four digits), rather than bytes alone.
  bool words;
  // The model the letters tell: true for the word model; none without a
  // letter.
  std::optional<bool> word_model;
};

// The address and the words or bytes in `columns`, those of a line with the
// segment mark ":C"; nothing for any other line. Words of four digits may
// end in a byte of two: the word model shows a .DB of an odd count so.
std::optional<CodeColumns> ReadCodeColumns(std::string_view columns) {
  constexpr std::size_t kWidth = 8;
  constexpr std::size_t kObject = kWidth + 3;
  if (columns.size() <= kObject || columns[0] != ' ' ||
      columns[kWidth + 1] != ' ' || columns[kWidth + 2] != ' ') {
    return std::nullopt;
  }
  const std::string_view address = columns.substr(1, kWidth);
  CodeColumns read{};
  if (std::optional<std::uint32_t> value = HexValue(address)) {
    read.address = *value;
  } else {
    return std::nullopt;
  }
  const std::string_view object = columns.substr(kObject);
  std::uint16_t values[kCodeBytes];
  std::size_t end;
  std::size_t words = HexGroups(object, 4, values, kCodeLineWords, &end);
  read.words = words > 0;
  for (std::size_t i = 0; i < std::min(words, kCodeLineWords); ++i) {
    read.bytes[read.count++] = static_cast<std::uint8_t>(values[i]);
    read.bytes[read.count++] = static_cast<std::uint8_t>(values[i] >> 8);
  }
  // The bytes: all there is, or the one after the words.
  const std::size_t bytes_at = read.words ? end + 1 : 0;
  if (bytes_at <= object.size()) {
    std::size_t bytes_end;
    const std::size_t bytes =
        HexGroups(object.substr(bytes_at), 2, values, kCodeBytes, &bytes_end);
    if (bytes > 0 && (!read.words || bytes == 1)) {
      for (std::size_t i = 0; i < bytes && read.count < kCodeBytes; ++i) {
        read.bytes[read.count++] = static_cast<std::uint8_t>(values[i]);
      }
      end = bytes_at + bytes_end;
    } else if (bytes > 0 && read.words) {
      return std::nullopt;
    }
  }
  if (read.count == 0) return std::nullopt;
  const std::size_t mark = object.find_first_not_of(' ', end);
  if (mark == std::string_view::npos || object.substr(mark, 2) != ":C") {
    return std::nullopt;
  }
  bool lower = false, upper = false;
  for (std::string_view part : {address, object.substr(0, end)}) {
    for (char c : part) {
      lower |= c >= 'a' && c <= 'f';
      upper |= c >= 'A' && c <= 'F';
    }
  }
  if (lower && upper) return std::nullopt;
  if (lower || upper) read.word_model = lower;
  return read;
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

  // The address and the code or data after it, on a line of the code
  // segment. A line with no letter is read in the model of the first line
  // in the listing's head with one, else as each model shows instructions:
  // words as the word model's, bytes as the byte model's. A byte address
  // must be a word's: the byte model's .DB may leave one odd, and its bytes
  // then belong to two words, of which the line gives no whole one.
  bool ReadCode(std::string_view line, const LayoutLine& read,
                CodeLine* code) const override {
    const std::optional<CodeColumns> columns =
        ReadCodeColumns(ColumnsOf(line, read));
    if (!columns) return false;
    const bool word_model =
        columns->word_model.value_or(head_word_model_.value_or(columns->words));
    std::uint32_t address = columns->address;
    if (!word_model) {
      if (address % 2 != 0) return false;
      address /= 2;
    }
    // Filled in place: a CodeLine is large, and this is asked of every
    // line of the code while it is read.
    CodeLine& read_code = *code;
    read_code.address.reset();
    read_code.count = 0;
    read_code.source.reset();
    read_code.address = address;
    AppendBytes(columns->bytes, columns->count, &read_code);
    return true;
  }

  void SetHeadWordModel(bool word_model) { head_word_model_ = word_model; }

  // Each block, its end exclusive, and each segment's total, the code
  // segment's in bytes in either model:
  //    Info - Memory segments organization
  //           CSEG: Start = 0x00000000  End = 0x0000009B  Size = 155 word(s)
  //           CSEG: Code size = 310 bytes
  //           DSEG: Start = 0x00002000  End = 0x00002002  Size = 2 byte(s)
  //           DSEG: Data size = 2 bytes
  void ReadAfterProgram(std::string_view line,
                        ListingFacts* facts) const override {
    const std::vector<std::string_view> words = Words(line);
    if (words.size() < 5) return;
    if (words[0] == "CSEG:") {
      if (words.size() >= 6 && words[1] == "Code" && words[2] == "size" &&
          words[3] == "=" && words[5] == "bytes") {
        facts->code_used = NumberAt(words[4]);
      }
      return;
    }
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
  // The model of the first line in the listing's head whose letters tell.
  std::optional<bool> head_word_model_;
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
    auto layout = std::make_unique<XasmavrLayout>(version, column);
    for (std::string_view head_line : FirstLines(head, kHeadLines)) {
      const std::optional<CodeColumns> code =
          ReadCodeColumns(ColumnsOf(head_line, layout->Read(head_line)));
      if (code && code->word_model) {
        layout->SetHeadWordModel(*code->word_model);
        break;
      }
    }
    return layout;
  }
  return nullptr;
}

}  // namespace quorvane
