/*
 * Shared text helpers for the listing layouts: they split a listing's head into lines and a line
 * into words, read hexadecimal and decimal numbers, find where a part of a line starts, and turn
 * hex groups or byte runs into the words of a CodeLine. The views that FirstLines, Words,
 * VersionAfter and ColumnsOf return point into the caller's text, so that text must outlive them.
 */
#include "conversion/layouts/layout_text.h"

#include <functional>

namespace quorvane {

std::vector<std::string_view> FirstLines(std::string_view head,
                                         std::size_t most) {
  std::vector<std::string_view> lines;
  while (!head.empty() && lines.size() < most) {
    std::size_t end = head.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      lines.push_back(head);
      break;
    }
    lines.push_back(head.substr(0, end));
    std::size_t next = end + 1;
    // A CR directly followed by a LF is one line end. Without this step the LF would end an empty
    // line of its own: "a\r\nb" gives "a" and "b", not "a", "" and "b".
    if (head[end] == '\r' && next < head.size() && head[next] == '\n') ++next;
    head.remove_prefix(next);
  }
  return lines;
}

std::string_view VersionAfter(std::string_view line, std::string_view word) {
  std::size_t at = line.find(word);
  if (at == std::string_view::npos) return {};
  std::string_view rest = line.substr(at + word.size());
  std::size_t begin = rest.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  rest.remove_prefix(begin);
  return rest.substr(0, rest.find_first_of(" \t"));
}

std::optional<std::uint32_t> HexValue(std::string_view digits) {
  // Eight digits at most keeps the value within 32 bits, so the loop below cannot overflow.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    if (!IsHexDigit(c)) return std::nullopt;
    // Setting bit 0x20 folds 'A' to 'F' onto 'a' to 'f'. For example, 'C' (0x43) becomes 'c'
    // (0x63), which gives digit 12.
    const int digit = IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::optional<std::uint32_t> NumberAt(std::string_view text,
                                      std::string_view* rest) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return std::nullopt;
  text.remove_prefix(begin);
  std::uint32_t base = 10;
  if (StartsWith(text, "0x") || StartsWith(text, "0X")) {
    base = 16;
    text.remove_prefix(2);
  } else if (StartsWith(text, "$")) {
    base = 16;
    text.remove_prefix(1);
  }
  // The sum is kept in 64 bits and checked after each digit, so an overflow is caught before it
  // can wrap. "4294967296" fails at its last digit.
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (IsDigit(c)) {
      digit = c - '0';
    } else if (base == 16 && IsHexDigit(c)) {
      digit = (c | 0x20) - 'a' + 10;
    } else {
      break;
    }
    value = value * base + static_cast<std::uint64_t>(digit);
    if (value > 0xffffffffu) return std::nullopt;
  }
  // A prefix with no digit after it, such as "0x" or "$", gives nothing rather than zero.
  if (i == 0) return std::nullopt;
  if (rest != nullptr) *rest = text.substr(i);
  return static_cast<std::uint32_t>(value);
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (true) {
    std::size_t begin = line.find_first_not_of(" \t", at);
    if (begin == std::string_view::npos) break;
    std::size_t end = line.find_first_of(" \t", begin);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(begin, end - begin));
    at = end;
  }
  return words;
}

std::size_t OffsetIn(std::string_view line, std::string_view part) {
  // Pointers into different objects are compared by std::less alone, which
  // orders them all.
  const std::less<const char*> before;
  const char* begin = line.data();
  const char* end = begin + line.size();
  const char* at = part.data();
  // The part must lie wholly inside the line. A part starting at the line's end passes only when
  // it is empty, and then gives line.size().
  if (at == nullptr || before(at, begin) || before(end, at) ||
      part.size() > static_cast<std::size_t>(end - at)) {
    return std::string_view::npos;
  }
  return static_cast<std::size_t>(at - begin);
}

std::string_view ColumnsOf(std::string_view line, const LayoutLine& read) {
  if (read.role == LineRole::kColumnsOnly) return line;
  if (read.role != LineRole::kSource) return {};
  const std::size_t source = OffsetIn(line, read.source);
  if (source == std::string_view::npos) return {};
  return line.substr(0, source);
}

std::size_t HexGroups(std::string_view text, std::size_t width,
                      std::uint16_t* values, std::size_t most,
                      std::size_t* end) {
  std::size_t count = 0;
  std::size_t at = 0;
  *end = 0;
  // Each group must be exactly `width` digits followed by a blank or the end. With width 4,
  // "12345" stops at once and counts 0.
  while (StartsWithHex(text.substr(at), width) &&
         (text.size() == at + width || text[at + width] == ' ')) {
    if (count < most) {
      values[count] =
          static_cast<std::uint16_t>(*HexValue(text.substr(at, width)));
    }
    ++count;
    *end = at + width;
    at += width + 1;
    // When the last group ends the text, stepping past its blank goes one past the size. The break
    // stops there, before substr is called with a start beyond the end.
    if (at > text.size()) break;
  }
  return count;
}

void AppendBytes(const std::uint8_t* bytes, std::size_t count, CodeLine* code) {
  for (std::size_t i = 0; i < count; i += 2) {
    // An odd last byte gets a zero high byte: the bytes 0C 94 06 give the words 0x940C and 0x0006.
    const std::uint16_t high = i + 1 < count ? bytes[i + 1] : 0;
    AppendWord(static_cast<std::uint16_t>(bytes[i] | high << 8), code);
  }
}

}  // namespace quorvane
