// AVRASM2, Atmel's and Microchip's assembler (Atmel Studio, Microchip
// Studio, MPLAB X, and the back end of CodeVisionAVR):
//
//   <blank>
//   AVRASM ver. 2.2.7  main.asm Sat Jul 08 00:55:30 2023
//   <blank>
//   main.asm(15): Including file 'definitions.asm'     <- messages
//                                    .DSEG               <- source text at
//   000060                           MCU_STATE: .BYTE 1     a fixed column
//   000030 41                                            <- data alone
//   000000 c071                          rjmp RESET_vect
//                                   +ldi r16, 1          <- macro mark
//   ...
//   RESOURCE USE INFORMATION                             <- the summary
//
// Each program line is a six-digit address with code or data words, or
// blanks, padded to the column of the macro mark, which is followed by the
// source text. Version 2.1 puts the mark in column 16 and 2.2 in column 32;
// the column is read from the listing's blank source lines, so that other
// versions work too. Warnings and errors may stand between program lines.
//
// AVRASM 1.x (AVR Studio 3 and 4, CodeVisionAVR 1.x) writes the same
// columns with the source text in column 10, and lets code words run past
// it:
//
//   000000 940c 00b7 	JMP  __RESET
//
// Code words of four digits prove the code segment; data bytes of two, or
// an address alone, only that a line is not in it, since the data and the
// EEPROM segment both show them.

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

constexpr std::string_view kHeaderWord = "AVRASM ver.";
constexpr std::string_view kSummary = "RESOURCE USE INFORMATION";
constexpr std::size_t kAddressWidth = 6;
// How many lines of the head are looked at for the source column: enough
// to pass the messages of a long header.
constexpr std::size_t kHeadLines = 4000;

// What the columns of a line with an address prove: code words of four
// digits the code segment; bytes of two, or the address alone, only that
// the line is not in it.
SegmentProof ColumnsProof(std::string_view columns) {
  constexpr std::size_t kWord = kAddressWidth + 1;
  if (columns.size() >= kWord + 4 && StartsWithHex(columns.substr(kWord), 4) &&
      (columns.size() == kWord + 4 || columns[kWord + 4] == ' ')) {
    return SegmentProof::kCode;
  }
  return SegmentProof::kNotCode;
}

// A line of AVRASM 1.x, whose code words run past the source column: the
// address, words of four digits one blank apart, a blank, the source text.
// Anything else is no program line.
LayoutLine ReadLongCode(std::string_view line) {
  std::size_t at = kAddressWidth + 1;
  std::size_t words = 0;
  while (StartsWithHex(line.substr(at), 4) &&
         (line.size() == at + 4 || line[at + 4] == ' ')) {
    ++words;
    at += 5;
    if (at > line.size()) at = line.size();
  }
  if (words == 0) return {LineRole::kOther, {}};
  if (AllBlank(line.substr(at))) {
    return {LineRole::kColumnsOnly, {}, SegmentProof::kCode};
  }
  return {LineRole::kSource, line.substr(at), SegmentProof::kCode};
}

// What the columns between the address and the mark may hold.
const ByteSet kColumnBytes([](char c) { return c == ' ' || IsHexDigit(c); });

// The mark before the source text: a blank, or "+" on a line of a macro's
// expansion. Any other byte there makes the line no program line, so that
// the columns, the mark included, never hold a ";".
bool IsMark(char c) { return c == ' ' || c == '+'; }

class Avrasm2Layout : public ListingLayout {
 public:
  Avrasm2Layout(std::string version, std::size_t source_column)
      : version_(std::move(version)), source_column_(source_column) {}

  std::string Name() const override { return "AVRASM2 " + version_; }

  std::string_view QuietLineStarts() const override {
    return kSummary.substr(0, 1);
  }

  LayoutLine Read(std::string_view line) const override {
    const std::size_t mark = source_column_ - 1;
    const std::size_t size = line.size();
    if (size > kAddressWidth && line[kAddressWidth] == ' ' &&
        AllHexDigits(line.data(), kAddressWidth)) {
      const std::size_t columns = std::min(mark, size);
      if ((columns > kAddressWidth &&
           !kColumnBytes.HoldsAll(line.data() + kAddressWidth,
                                  columns - kAddressWidth)) ||
          (size > mark && !IsMark(line[mark]))) {
        return ReadLongCode(line);
      }
      const SegmentProof proof = ColumnsProof(line.substr(0, columns));
      if (size <= source_column_ || AllBlank(line.substr(source_column_))) {
        return {LineRole::kColumnsOnly, {}, proof};
      }
      return {LineRole::kSource, line.substr(source_column_), proof};
    }
    if (size >= source_column_ && AllSpaces(line.data(), mark) &&
        IsMark(line[mark])) {
      return {LineRole::kSource, line.substr(source_column_)};
    }
    if (StartsWith(line, kSummary)) return {LineRole::kEnd, {}};
    return {LineRole::kOther, {}};
  }

  std::optional<std::uint32_t> Address(std::string_view line) const override {
    if (line.size() <= kAddressWidth || line[kAddressWidth] != ' ') {
      return std::nullopt;
    }
    return HexValue(line.substr(0, kAddressWidth));
  }

  // A long .DB is printed a byte a line, the source line last, with the
  // address of its last byte.
  bool DataPrecedesStatement() const override { return true; }

  // The address and the words of four digits after it: an instruction's
  // one or two on its line, a macro's body and the words of a .DB or .DW
  // each on a line of columns alone ("000176 1000", the part's own word:
  // the first byte low), and as many as AVRASM 1.x lets run past the
  // source column. The columns end where Read() found the source text; past
  // the words they hold blanks and the macro mark alone.
  bool ReadCode(std::string_view line, const LayoutLine& read,
                CodeLine* code) const override {
    const std::string_view columns = ColumnsOf(line, read);
    if (columns.size() <= kAddressWidth || columns[kAddressWidth] != ' ') {
      return false;
    }
    const std::optional<std::uint32_t> address =
        HexValue(columns.substr(0, kAddressWidth));
    if (!address) return false;
    const std::string_view rest = columns.substr(kAddressWidth + 1);
    // Filled in place: a CodeLine is large, and this is asked of every
    // line of the code while it is read.
    CodeLine& read_code = *code;
    read_code.address.reset();
    read_code.count = 0;
    read_code.source.reset();
    std::size_t end;
    const std::size_t count =
        HexGroups(rest, 4, read_code.words, kCodeLineWords, &end);
    if (count == 0) return false;
    for (char c : rest.substr(end)) {
      if (c != ' ' && c != '\t' && c != '+') return false;
    }
    read_code.address = address;
    read_code.count =
        static_cast<std::uint16_t>(std::min(count, kCodeLineWords));
    return true;
  }

  // The part names the summaries:
  //   "ATtiny2313A" memory use summary [bytes]:
  // and each segment's line of the memory use summary, its end exclusive
  // (its size is the part's, in 2.1 the end of the data memory), in bytes,
  // the code segment's too:
  //   Segment   Begin    End      Code   Data   Used    Size   Use%
  //   [.cseg] 0x000000 0x0007f8   2006     14   2020    2048  98.6%
  //   [.dseg] 0x000060 0x000072      0     18     18     128  14.1%
  void ReadAfterProgram(std::string_view line,
                        ListingFacts* facts) const override {
    const std::vector<std::string_view> words = Words(line);
    if (words.size() >= 4 && words[1] == "memory" && words[2] == "use" &&
        words[3] == "summary" && facts->device.empty()) {
      std::string_view device = words[0];
      if (device.size() >= 2 && device.front() == '"' && device.back() == '"') {
        device = device.substr(1, device.size() - 2);
      }
      facts->device = std::string(device);
      return;
    }
    if (words.size() < 7) return;
    const bool code = words[0] == "[.cseg]";
    int segment = words[0] == "[.dseg]" ? 0 : words[0] == "[.eseg]" ? 1 : -1;
    if (segment < 0 && !code) return;
    std::optional<std::uint32_t> begin = NumberAt(words[1]);
    std::optional<std::uint32_t> end = NumberAt(words[2]);
    std::optional<std::uint32_t> used = NumberAt(words[5]);
    if (!begin || !end || !used) return;
    if (code) {
      facts->code_used = used;
      return;
    }
    SegmentSummary& summary = facts->segments[segment];
    summary.used = used;
    if (*end > *begin) summary.blocks = {{*begin, *end}};
  }

 private:
  std::string version_;
  // Where the source text starts; the macro mark stands just before it.
  std::size_t source_column_;
};

// The column the source text starts in: the shortest run of blanks that
// starts a program line, a run that a macro mark ends counted with the mark.
// Source lines that start in their own first column (comments, directives,
// blank lines) show it; indented ones only add blanks. Zero when the head
// holds no such line.
std::size_t SourceColumn(const std::vector<std::string_view>& lines) {
  std::size_t column = 0;
  for (std::string_view line : lines) {
    if (line.empty() || line[0] != ' ') continue;
    std::size_t blanks = line.find_first_not_of(' ');
    if (blanks == std::string_view::npos) {
      blanks = line.size();
    } else if (line[blanks] == '+') {
      ++blanks;
    }
    // Fewer blanks than an address, a blank and the mark take is no
    // program line.
    if (blanks < kAddressWidth + 2) continue;
    if (column == 0 || blanks < column) column = blanks;
  }
  return column;
}

}  // namespace

std::unique_ptr<ListingLayout> TryAvrasm2Layout(std::string_view head) {
  std::vector<std::string_view> lines = FirstLines(head, kHeadLines);
  for (std::size_t i = 0; i < lines.size() && i < 4; ++i) {
    if (!StartsWith(lines[i], kHeaderWord)) continue;
    std::string version(VersionAfter(lines[i], kHeaderWord));
    std::size_t column = SourceColumn(lines);
    // Without a program line in the head, the columns of the versions
    // known.
    if (column == 0) {
      column = StartsWith(version, "2.1") ? 17 : 33;
    }
    return std::make_unique<Avrasm2Layout>(version, column);
  }
  return nullptr;
}

}  // namespace quorvane
