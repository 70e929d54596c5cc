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

#include <algorithm>
#include <cstddef>
#include <string>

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

  std::string_view EndLineStarts() const override {
    return kSummary.substr(0, 1);
  }

  LayoutLine Read(std::string_view line) const override {
    const std::size_t mark = source_column_ - 1;
    const std::size_t size = line.size();
    if (size > kAddressWidth && line[kAddressWidth] == ' ' &&
        AllHexDigits(line.data(), kAddressWidth)) {
      const std::size_t columns = std::min(mark, size);
      if (columns > kAddressWidth &&
          !kColumnBytes.HoldsAll(line.data() + kAddressWidth,
                                 columns - kAddressWidth)) {
        return {LineRole::kOther, {}};
      }
      if (size > mark && !IsMark(line[mark])) return {LineRole::kOther, {}};
      if (size <= source_column_ || AllBlank(line.substr(source_column_))) {
        return {LineRole::kColumnsOnly, {}};
      }
      return {LineRole::kSource, line.substr(source_column_)};
    }
    if (size >= source_column_ && AllSpaces(line.data(), mark) &&
        IsMark(line[mark])) {
      return {LineRole::kSource, line.substr(source_column_)};
    }
    if (StartsWith(line, kSummary)) return {LineRole::kEnd, {}};
    return {LineRole::kOther, {}};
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
