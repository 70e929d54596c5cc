// gavrasm, Gerd's AVR assembler:
//
//   gavrasm Gerd's AVR assembler version 5.4 (C)2022 by DG4FAC
//   ----------------------------------------------------------
//   Path:        /home/user/thermostat/
//   ...
//       83: .DSEG                              <- line number, colon, source
//       86: MCU_STATE:      .BYTE 1
//       96: 000000   C05A  rjmp RESET_vect     <- address and code come
//           000000 41 56 52 20 54 48 45 52        before the source text;
//    -> Warning 009: Include defs not necessary   data goes on below it
//      File: /home/user/thermostat/firmware.asm, Line: 14
//     Including file div16u.asm
//   List of symbols:                           <- the tables and totals
//
// The colon after every line number made every line look like a label.
//
// An instruction's second word, and the words of a .DB or .DW in the code
// segment (the part's own words: the first byte low), stand on lines of
// their own below the statement, indented, with their address:
//
//      112: 000012   9140  lds       r20,  CURRENT_DIGIT
//           000013   0067
//      449:   .DB 0b11000000, 0b11111001
//           00010E F9C0
//
// or, as other builds print a second word, without it.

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

constexpr std::string_view kHeaderWord = "gavrasm ";
constexpr std::string_view kVersionWord = "version";
// The columns of the line number, up to its colon.
constexpr std::size_t kNumberWidth = 6;
constexpr std::size_t kAddressWidth = 6;

// What an address and what follows it prove: a code word, "000012   9140"
// or "00004B F9C0", the code segment, which alone shows them; data bytes,
// "000000 41 56", only that the line is not in it. The data segment shows
// no address at all.
SegmentProof ColumnsProof(std::string_view text) {
  if (!StartsWithHex(text, kAddressWidth)) return SegmentProof::kNone;
  std::size_t word = text.find_first_not_of(' ', kAddressWidth);
  if (word == kAddressWidth || word == std::string_view::npos) {
    return SegmentProof::kNone;
  }
  for (std::size_t digits : {4, 2}) {
    if (StartsWithHex(text.substr(word), digits) &&
        (text.size() == word + digits || text[word + digits] == ' ')) {
      return digits == 4 ? SegmentProof::kCode : SegmentProof::kNotCode;
    }
  }
  return SegmentProof::kNone;
}

// Whether `text` is code words alone, with no address: groups of four
// digits one blank apart, then blanks.
bool IsLoneWords(std::string_view text) {
  std::uint16_t word;
  std::size_t end;
  return HexGroups(text, 4, &word, 1, &end) > 0 && AllBlank(text.substr(end));
}

class GavrasmLayout : public ListingLayout {
 public:
  explicit GavrasmLayout(std::string version) : version_(std::move(version)) {}

  std::string Name() const override { return "gavrasm " + version_; }

  // The tables, and the totals, which a listing without tables (version
  // 3) shows after its program with no line to end it.
  std::string_view QuietLineStarts() const override { return "LDE"; }

  LayoutLine Read(std::string_view line) const override {
    // Most lines carry a number of up to six digits, right-aligned in six
    // columns: told by looking at those columns all at once.
    if (line.size() > kNumberWidth && line[kNumberWidth] == ':') {
      unsigned blanks = 0, digits = 0;
      for (std::size_t i = 0; i < kNumberWidth; ++i) {
        blanks |= static_cast<unsigned>(line[i] == ' ') << i;
        digits |= static_cast<unsigned>(IsDigit(line[i])) << i;
      }
      // Blanks, then digits, and at least one of each.
      constexpr unsigned kAll = (1u << kNumberWidth) - 1;
      if ((blanks | digits) == kAll && blanks != 0 && digits != 0 &&
          (blanks & (blanks + 1)) == 0) {
        std::size_t source = kNumberWidth + 1;
        if (source < line.size() && line[source] == ' ') ++source;
        std::string_view text = line.substr(source);
        return {LineRole::kSource, text, ColumnsProof(text)};
      }
    }
    std::size_t begin = line.find_first_not_of(' ');
    if (begin == std::string_view::npos || begin == 0) {
      if (StartsWith(line, "List of ")) return {LineRole::kEnd, {}};
      return {LineRole::kOther, {}};
    }
    std::size_t end = begin;
    while (end < line.size() && IsDigit(line[end])) ++end;
    if (end > begin && end < line.size() && line[end] == ':') {
      // The line number ends in ": ", or in ":" alone on an empty line.
      std::size_t source = end + 1;
      if (source < line.size() && line[source] == ' ') ++source;
      std::string_view text = line.substr(source);
      return {LineRole::kSource, text, ColumnsProof(text)};
    }
    // Data below its statement: an address and bytes, indented.
    bool data = false;
    for (char c : line.substr(begin)) {
      if (c != ' ' && !IsHexDigit(c)) return {LineRole::kOther, {}};
      data = true;
    }
    if (!data) return {LineRole::kOther, {}};
    const std::string_view columns = line.substr(begin);
    const SegmentProof proof =
        IsLoneWords(columns) ? SegmentProof::kCode : ColumnsProof(columns);
    return {LineRole::kColumnsOnly, {}, proof};
  }

  // An address stands after the line number of a line of code, and alone,
  // indented, on the lines of data below a statement; the data segment
  // shows none.
  std::optional<std::uint32_t> Address(std::string_view line) const override {
    LayoutLine read = Read(line);
    std::string_view columns;
    if (read.role == LineRole::kSource) {
      columns = read.source;
    } else if (read.role == LineRole::kColumnsOnly) {
      columns = line.substr(line.find_first_not_of(' '));
    } else {
      return std::nullopt;
    }
    if (ColumnsProof(columns) == SegmentProof::kNone) return std::nullopt;
    return HexValue(columns.substr(0, kAddressWidth));
  }

  // The address and the words after it on a line of code, and the words
  // alone, which go on with the code line above, on a line of columns
  // alone. Bytes are the EEPROM segment's, no code.
  bool ReadCode(std::string_view line, const LayoutLine& read,
                CodeLine* code) const override {
    std::string_view text;
    if (read.role == LineRole::kSource) {
      if (OffsetIn(line, read.source) == std::string_view::npos) return false;
      text = read.source;
    } else if (read.role == LineRole::kColumnsOnly) {
      const std::size_t begin = line.find_first_not_of(' ');
      if (begin == std::string_view::npos) return false;
      text = line.substr(begin);
    } else {
      return false;
    }
    // Filled in place: a CodeLine is large, and this is asked of every
    // line of the code while it is read.
    CodeLine& read_code = *code;
    read_code.address.reset();
    read_code.count = 0;
    read_code.source.reset();
    if (StartsWithHex(text, kAddressWidth) &&
        (text.size() == kAddressWidth || text[kAddressWidth] == ' ')) {
      read_code.address = HexValue(text.substr(0, kAddressWidth));
      text.remove_prefix(kAddressWidth);
      text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    } else if (read.role == LineRole::kSource) {
      return false;
    }
    std::size_t end;
    const std::size_t count =
        HexGroups(text, 4, read_code.words, kCodeLineWords, &end);
    if (count == 0) return false;
    if (read.role == LineRole::kColumnsOnly && !AllBlank(text.substr(end))) {
      return false;
    }
    read_code.count =
        static_cast<std::uint16_t>(std::min(count, kCodeLineWords));
    return true;
  }

  // The symbol table names the part (type T) and gives every label's
  // address (type L); the totals end the listing, the program memory in
  // words, the instructions' and the constants' and then their sum, which
  // a listing may leave out:
  //   Type nDef nUsed             Decimalval           Hexval Name
  //     T     1     1                     89               59 ATTINY2313A
  //     L     1     0                     96               60 MCU_STATE
  //   Program             :      259 words.
  //   Constants           :        6 words.
  //   Total program memory:      265 words.
  //   Eeprom space        :        0 bytes.
  //   Data segment        :        9 bytes.
  // A translated build puts its own words before the last colon.
  void ReadAfterProgram(std::string_view line,
                        ListingFacts* facts) const override {
    const bool total = StartsWith(line, "Total program memory");
    const bool constants = StartsWith(line, "Constants ");
    if (total || constants || StartsWith(line, "Program ")) {
      const std::size_t colon = line.rfind(':');
      if (colon == std::string_view::npos) return;
      std::string_view rest;
      std::optional<std::uint32_t> words =
          NumberAt(line.substr(colon + 1), &rest);
      if (!words || !StartsWith(rest, " words") || *words > 0x7fffffffu) {
        return;
      }
      const std::uint32_t bytes = *words * 2;
      if (!constants) {
        facts->code_used = bytes;
      } else if (facts->code_used && *facts->code_used <= ~bytes) {
        *facts->code_used += bytes;
      }
      return;
    }
    if (StartsWith(line, "Eeprom space") || StartsWith(line, "Data segment")) {
      const std::size_t colon = line.rfind(':');
      if (colon == std::string_view::npos) return;
      std::string_view rest;
      std::optional<std::uint32_t> bytes =
          NumberAt(line.substr(colon + 1), &rest);
      if (!bytes || !StartsWith(rest, " bytes")) return;
      facts->segments[line[0] == 'E' ? 1 : 0].used = bytes;
      return;
    }
    const std::vector<std::string_view> words = Words(line);
    if (words.size() != 6 || words[0].size() != 1 ||
        !StartsWith(line, "  ") || !NumberAt(words[1]) || !NumberAt(words[3])) {
      return;
    }
    std::optional<std::uint32_t> value = HexValue(words[4]);
    if (!value || NumberAt(words[3]) != value) return;
    if (words[0] == "T" && facts->device.empty()) {
      facts->device = std::string(words[5]);
    } else if (words[0] == "L") {
      facts->data_symbols.push_back({std::string(words[5]), *value});
    }
  }

 private:
  std::string version_;
};

}  // namespace

std::unique_ptr<ListingLayout> TryGavrasmLayout(std::string_view head) {
  for (std::string_view line : FirstLines(head, 4)) {
    if (!StartsWith(line, kHeaderWord)) continue;
    std::string_view version = VersionAfter(line, kVersionWord);
    if (version.empty()) continue;
    return std::make_unique<GavrasmLayout>(std::string(version));
  }
  return nullptr;
}

}  // namespace quorvane
