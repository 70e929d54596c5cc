// avra, the free assembler that Debian and most Linux systems package:
//
//   <blank>
//   AVRA   Ver. 1.4.2 blink.asm Fri Dec 11 04:02:35 2026
//   <blank>
//            .dseg                             <- nine blanks, then source
//   D:000100    toggles:    .byte 2            <- segment mark and address
//   C:000000 c000      reset:      rjmp main      before the source text
//             period:     .db 250
//   E:000000 FA                                <- the data of the .db above
//   Used memory blocks:                        <- the summary
//
// The "X:" of the segment mark is the colon that, read as part of the
// line, made every addressed line look like a label. It names the segment
// the line lies in.
//
// In the code segment an instruction's words stand before its source text,
// one or two; data goes on the line below its statement, with no blanks:
//
//   C:000003 9100 0100 main:   lds r16, v
//             str:    .db "Hello", 0
//   C:00000E 48656C6C6F00                     <- bytes, in upper case
//             odd:    .db 1, 2, 3
//   C:000011 01020300 ; zero byte added
//             tab:    .dw 0x1234, main
//   C:00000b 1234                             <- the first word alone
//
// A .DW shows its first word only, in lower case as the instructions and
// their addresses are; a .DB shows every byte, its address and bytes in
// upper case.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conversion/layouts/layout_text.h"
#include "conversion/layouts/layouts.h"

namespace quorvane {

namespace {

constexpr std::string_view kHeaderWord = "AVRA";
constexpr std::string_view kVersionWord = "Ver.";
// The segment mark, a colon, the address and a blank.
constexpr std::size_t kColumns = 9;
constexpr std::size_t kAddressWidth = 6;

bool IsSegmentMark(char c) { return c == 'C' || c == 'D' || c == 'E'; }

// Whether `rest`, what follows the address, is data alone: runs of
// hexadecimal digits one blank apart, and perhaps a remark of the
// assembler's own ("; zero byte added"). Read in one pass that stops at the
// first byte that tells, as a line of code tells after its first word.
bool IsDataOnly(std::string_view rest) {
  bool digits = false;
  std::size_t i = 0;
  const std::size_t size = rest.size();
  while (i < size && rest[i] != ';') {
    if (rest[i] == ' ') {
      std::size_t blanks = i;
      while (i < size && rest[i] == ' ') ++i;
      // Blanks before the remark or the end are no part of the data.
      if (i == size || rest[i] == ';') break;
      if (i - blanks > 1) return false;
      continue;
    }
    if (!IsHexDigit(rest[i])) return false;
    digits = true;
    ++i;
  }
  return digits;
}

class AvraLayout : public ListingLayout {
 public:
  explicit AvraLayout(std::string version) : version_(std::move(version)) {}

  std::string Name() const override { return "avra " + version_; }

  // The summary's first line, and the marks of the data and EEPROM
  // segments.
  std::string_view QuietLineStarts() const override { return "USDE"; }

  bool ProvesDataSegments() const override { return true; }

  LayoutLine Read(std::string_view line) const override {
    if (line.size() >= kColumns) {
      if (AllSpaces(line.data(), kColumns)) {
        return {LineRole::kSource, line.substr(kColumns)};
      }
      if (IsSegmentMark(line[0]) && line[1] == ':' &&
          line[kColumns - 1] == ' ' &&
          AllHexDigits(line.data() + 2, kAddressWidth)) {
        const SegmentProof proof = line[0] == 'C'   ? SegmentProof::kCode
                                   : line[0] == 'D' ? SegmentProof::kData
                                                    : SegmentProof::kEeprom;
        std::string_view rest = line.substr(kColumns);
        if (IsDataOnly(rest)) return {LineRole::kColumnsOnly, {}, proof};
        return {LineRole::kSource, rest, proof};
      }
    }
    if (StartsWith(line, "Used memory blocks:") ||
        StartsWith(line, "Segment usage:")) {
      return {LineRole::kEnd, {}};
    }
    return {LineRole::kOther, {}};
  }

  std::optional<std::uint32_t> Address(std::string_view line) const override {
    if (line.size() < kColumns || !IsSegmentMark(line[0]) || line[1] != ':' ||
        line[kColumns - 1] != ' ') {
      return std::nullopt;
    }
    return HexValue(line.substr(2, kAddressWidth));
  }

  // An instruction's words on its line, and the data of the line below a
  // .DB or .DW. Four digits with no letter are read as a .DW's word, the
  // more common: two bytes of a .DB, whose address has no letter either,
  // are read the wrong way round.
  bool ReadCode(std::string_view line, const LayoutLine& read,
                CodeLine* code) const override {
    if (read.role != LineRole::kSource && read.role != LineRole::kColumnsOnly) {
      return false;
    }
    if (line.size() < kColumns || line[0] != 'C' || line[1] != ':' ||
        line[kColumns - 1] != ' ') {
      return false;
    }
    const std::string_view address_digits = line.substr(2, kAddressWidth);
    const std::optional<std::uint32_t> address = HexValue(address_digits);
    if (!address) return false;
    const std::string_view rest = line.substr(kColumns);
    // Filled in place: a CodeLine is large, and this is asked of every
    // line of the code while it is read.
    CodeLine& read_code = *code;
    read_code.address.reset();
    read_code.count = 0;
    read_code.source.reset();
    read_code.address = address;
    if (read.role == LineRole::kSource) {
      // At most two words: source text may follow them after one blank.
      std::uint16_t words[2];
      std::size_t end;
      const std::size_t count = HexGroups(rest, 4, words, 2, &end);
      if (count == 0) return false;
      for (std::size_t i = 0; i < count && i < 2; ++i) {
        AppendWord(words[i], &read_code);
      }
      // The source text starts after the words, which Read() leaves in it.
      std::string_view source = rest.substr(end);
      while (!source.empty() && (source[0] == ' ' || source[0] == '\t')) {
        source.remove_prefix(1);
      }
      read_code.source = source;
      return true;
    }
    std::size_t digits = 0;
    while (digits < rest.size() && IsHexDigit(rest[digits])) ++digits;
    if (digits == 0 || digits % 2 != 0) return false;
    // After the data, blanks, and perhaps the assembler's remark on a .DB.
    std::size_t tail = digits;
    while (tail < rest.size() && rest[tail] == ' ') ++tail;
    const bool remark = tail < rest.size();
    if (remark && rest[tail] != ';') return false;
    bool lower = false, upper = false;
    for (std::string_view part : {address_digits, rest.substr(0, digits)}) {
      for (char c : part) {
        lower |= c >= 'a' && c <= 'f';
        upper |= c >= 'A' && c <= 'F';
      }
    }
    if (lower && upper) return false;
    const std::string_view run = rest.substr(0, digits);
    if (!upper && !remark && (lower || digits == 4) && digits % 4 == 0) {
      for (std::size_t at = 0; at < digits; at += 4) {
        AppendWord(static_cast<std::uint16_t>(*HexValue(run.substr(at, 4))),
                   &read_code);
      }
    } else {
      // Only as many bytes as the words a CodeLine holds.
      std::uint8_t bytes[2 * kCodeLineWords];
      std::size_t count = 0;
      for (std::size_t at = 0; at < digits && count < sizeof(bytes); at += 2) {
        bytes[count++] =
            static_cast<std::uint8_t>(*HexValue(run.substr(at, 2)));
      }
      AppendBytes(bytes, count, &read_code);
    }
    return true;
  }

  // Each block used, its end inclusive, and each segment's total, the code
  // segment's in words and in bytes:
  //   Used memory blocks:
  //      data      :  Start = 0x0100, End = 0x010A, Length = 0x000B (11 bytes), Overlap=N
  //      EEPROM    :  Start = 0x0000, End = 0x0001, Length = 0x0002 (2 bytes), Overlap=N
  //   Segment usage:
  //      Code      :        55 words (110 bytes)
  //      Data      :        11 bytes
  //      EEPROM    :         2 bytes
  void ReadAfterProgram(std::string_view line,
                        ListingFacts* facts) const override {
    const std::vector<std::string_view> words = Words(line);
    if (words.size() < 3 || words[1] != ":") return;
    if (words[0] == "Code" && words.size() >= 4 && words[3] == "words") {
      std::string_view rest;
      std::optional<std::uint32_t> bytes;
      if (words.size() >= 6 && StartsWith(words[4], "(") &&
          words[5] == "bytes)") {
        bytes = NumberAt(words[4].substr(1), &rest);
      }
      if (bytes && rest.empty()) {
        facts->code_used = bytes;
      } else if (std::optional<std::uint32_t> count = NumberAt(words[2])) {
        if (*count <= 0x7fffffffu) facts->code_used = *count * 2;
      }
      return;
    }
    int segment = words[0] == "data" || words[0] == "Data"       ? 0
                  : words[0] == "EEPROM" || words[0] == "eeprom" ? 1
                                                                 : -1;
    if (segment < 0) return;
    SegmentSummary& summary = facts->segments[segment];
    if (words.size() >= 8 && words[2] == "Start" && words[3] == "=" &&
        words[5] == "End" && words[6] == "=") {
      std::optional<std::uint32_t> start = NumberAt(words[4]);
      std::optional<std::uint32_t> end = NumberAt(words[7]);
      if (start && end && *end >= *start && *end != 0xffffffffu) {
        summary.blocks.push_back({*start, *end + 1});
        summary.blocks_exact = true;
      }
      return;
    }
    if (words.size() >= 4 && words[3] == "bytes") {
      summary.used = NumberAt(words[2]);
    }
  }

 private:
  std::string version_;
};

}  // namespace

std::unique_ptr<ListingLayout> TryAvraLayout(std::string_view head) {
  for (std::string_view line : FirstLines(head, 4)) {
    if (!StartsWith(line, kHeaderWord) || line.size() <= kHeaderWord.size() ||
        line[kHeaderWord.size()] != ' ') {
      continue;
    }
    std::string_view version = VersionAfter(line, kVersionWord);
    if (version.empty()) continue;
    return std::make_unique<AvraLayout>(std::string(version));
  }
  return nullptr;
}

}  // namespace quorvane
