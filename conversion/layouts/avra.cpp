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

  // Each block used, its end inclusive, and each segment's total:
  //   Used memory blocks:
  //      data      :  Start = 0x0100, End = 0x010A, Length = 0x000B (11 bytes), Overlap=N
  //      EEPROM    :  Start = 0x0000, End = 0x0001, Length = 0x0002 (2 bytes), Overlap=N
  //   Segment usage:
  //      Data      :        11 bytes
  //      EEPROM    :         2 bytes
  void ReadAfterProgram(std::string_view line,
                        ListingFacts* facts) const override {
    const std::vector<std::string_view> words = Words(line);
    if (words.size() < 3 || words[1] != ":") return;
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
