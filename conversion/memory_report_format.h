#ifndef QUORVANE_CONVERSION_MEMORY_REPORT_FORMAT_H_
#define QUORVANE_CONVERSION_MEMORY_REPORT_FORMAT_H_

// What the memory report's formats share, so that each gives every figure
// in the same words: the report's own writers include it, nothing else.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/memory_report.h"

namespace quorvane {
namespace memory_report_internal {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";
inline constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";  // U+FFFD

/// An empty text with room for `size` bytes, so that a report of many
/// labels is written without moving, into large pages where the system has
/// them: its small pages would each cost a fault.
std::string ReservedText(std::size_t size);

/// The used share in tenths of a per cent, rounded half up; unknown where
/// either figure is, or where the memory has no bytes.
std::optional<std::uint64_t> UsedTenthsOfPercent(const MemorySegment& segment);
/// "14.1" for 141 tenths.
std::string PercentText(std::uint64_t tenths);

/// "0x0060": at least `digits` hexadecimal digits, as AVR data sheets write
/// data addresses.
std::string Hex(std::uint32_t value, std::size_t digits = 4);
/// "1 byte", "18 bytes", or "?" where the count is not known.
std::string Bytes(const std::optional<std::uint32_t>& count);

/// The memory by the name people know it by, with the segment that fills
/// it: "SRAM (.DSEG)".
std::string SegmentTitle(const std::string& name);

/// A step of a deepest path: "TEMP_RD (0x0205, line 1682)".
std::string StepText(const StackStep& step);
/// "line 1520 (0x012C): indirect call (icall)".
std::string ReasonText(const StackReason& reason);
/// Whether the report holds a stack analysis at all: one made without the
/// listing's code has neither entries nor reasons.
bool StackAnalysed(const StackReport& stack);
/// "Bound: 28 bytes, fits in the 110 bytes free with 82 to spare", or
/// "Not bounded:" where the reasons follow.
std::string StackBoundText(const StackReport& stack);

/// The number of bytes of the well-formed UTF-8 character at the start of
/// `text`, or 0 where they do not begin one: overlong forms, surrogates and
/// code points above U+10FFFF are refused, as a strict decoder refuses them.
std::size_t Utf8CharacterLength(std::string_view text);
/// The code point of `character`, one well-formed UTF-8 character.
char32_t Utf8CodePoint(std::string_view character);

/// Appends `text`, bytes from the listing in any code page, character by
/// character: each byte that is not part of a UTF-8 character as U+FFFD, so
/// that the document stays valid whatever the listing held; a character
/// for which `escape(out, code_point)` returns true as that call wrote it;
/// any other as it is. `escape` is asked only about the control characters,
/// about what is not ASCII and about the ASCII characters in `specials`.
template <typename Escape>
void AppendUtf8(std::string* out, std::string_view text,
                std::string_view specials, Escape escape) {
  while (!text.empty()) {
    // Names are mostly plain ASCII, appended a run at a time.
    std::size_t plain = 0;
    while (plain < text.size()) {
      const auto c = static_cast<unsigned char>(text[plain]);
      if (c < 0x20 || c >= 0x7F ||
          specials.find(static_cast<char>(c)) != std::string_view::npos) {
        break;
      }
      ++plain;
    }
    out->append(text.substr(0, plain));
    text.remove_prefix(plain);
    if (text.empty()) break;
    std::size_t length = Utf8CharacterLength(text);
    if (length == 0) {
      out->append(kReplacementCharacter);
      length = 1;
    } else if (!escape(out, Utf8CodePoint(text.substr(0, length)))) {
      out->append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
}

/// Appends `number` in decimal, without a temporary string: a report may
/// have a hundred thousand labels.
void AppendNumber(std::string* out, std::uint64_t number);

}  // namespace memory_report_internal
}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_MEMORY_REPORT_FORMAT_H_
