#ifndef QUORVANE_CONVERSION_LAYOUTS_LAYOUT_TEXT_H_
#define QUORVANE_CONVERSION_LAYOUTS_LAYOUT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "conversion/listing_layout.h"

namespace quorvane {

// Small tests on listing text that the layouts share.

inline bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Whether every byte of `text` is `c`; true for an empty text.
inline bool AllAre(std::string_view text, char c) {
  for (char t : text) {
    if (t != c) return false;
  }
  return true;
}

// Whether `text` holds only blanks (spaces and tabs); true for an empty text.
inline bool AllBlank(std::string_view text) {
  for (char t : text) {
    if (t != ' ' && t != '\t') return false;
  }
  return true;
}

// Whether `text` starts with `count` hexadecimal digits.
inline bool StartsWithHex(std::string_view text, std::size_t count) {
  if (text.size() < count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!IsHexDigit(text[i])) return false;
  }
  return true;
}

// Whether the `count` bytes at `p` are all hexadecimal digits, every byte
// looked at with no branch a byte: the columns of almost every line are
// read, and an early way out at an unforeseeable byte costs more than a
// few bytes more.
inline bool AllHexDigits(const char* p, std::size_t count) {
  bool all = true;
  for (std::size_t i = 0; i < count; ++i) {
    auto c = static_cast<unsigned char>(p[i]);
    auto lower = static_cast<unsigned char>(c | 0x20);
    all &= (static_cast<unsigned char>(c - '0') < 10) |
           (static_cast<unsigned char>(lower - 'a') < 6);
  }
  return all;
}

// Whether the `count` bytes at `p` are all spaces, looked at in the same
// way.
inline bool AllSpaces(const char* p, std::size_t count) {
  unsigned char differ = 0;
  for (std::size_t i = 0; i < count; ++i) {
    differ |= static_cast<unsigned char>(p[i] ^ ' ');
  }
  return differ == 0;
}

// A set of byte values, looked up: the columns of almost every line are read
// against one, a byte at a time with no branch a byte.
class ByteSet {
 public:
  // The bytes for which `in(c)` is true.
  template <typename Predicate>
  explicit ByteSet(Predicate in) {
    for (int c = 0; c < 256; ++c) has_[c] = in(static_cast<char>(c));
  }

  // Whether the `count` bytes at `p` are all in the set.
  bool HoldsAll(const char* p, std::size_t count) const {
    bool all = true;
    for (std::size_t i = 0; i < count; ++i) {
      all &= has_[static_cast<unsigned char>(p[i])];
    }
    return all;
  }

 private:
  bool has_[256];
};

// The first `most` lines of `head`, without their line ends; a CR, a LF and
// a CR LF each end a line.
std::vector<std::string_view> FirstLines(std::string_view head,
                                         std::size_t most);

// The version that follows `word` in `line` ("2.2.7" after "ver. "), up to
// the next blank; empty when `word` is not there.
std::string_view VersionAfter(std::string_view line, std::string_view word);

// The value of `digits`, all hexadecimal digits, at most eight of them;
// nothing when they are none, too many or not all digits.
std::optional<std::uint32_t> HexValue(std::string_view digits);

// The number `text` starts with, after blanks: "0x1F" and "$1F" in
// hexadecimal, "31" in decimal; nothing when it starts with none or it
// does not fit 32 bits. `*rest`, where given, is what follows it.
std::optional<std::uint32_t> NumberAt(std::string_view text,
                                      std::string_view* rest = nullptr);

// The words of `line`, split at blanks.
std::vector<std::string_view> Words(std::string_view line);

// Where `part` starts in `line`, when it is a part of it; npos when it is
// not, as for a `read` made of another line.
std::size_t OffsetIn(std::string_view line, std::string_view part);

// The part of `line` before the source text that `read`, what the layout
// made of it, found there: the whole line for columns alone; empty for any
// other line, and where the source text is no part of `line`.
std::string_view ColumnsOf(std::string_view line, const LayoutLine& read);

// Reads the groups of `width` hexadecimal digits (at most four) that `text`
// starts with, one blank apart, each followed by a blank or the end of
// `text`: the values of the first `most` into `values`. Returns how many
// groups there are, all counted; `*end` is where the last one ends, 0 when
// there is none. A group of more digits is none, nor what follows it.
std::size_t HexGroups(std::string_view text, std::size_t width,
                      std::uint16_t* values, std::size_t most,
                      std::size_t* end);

// Appends `count` bytes, in the order the part stores them, to `code` as
// words: each two bytes one word, the first its low byte. An odd last byte
// is the low byte of a word whose high byte is zero, as every assembler
// pads an odd .DB in the code segment. Words beyond those a CodeLine holds
// are left out.
void AppendBytes(const std::uint8_t* bytes, std::size_t count, CodeLine* code);

// How many words a CodeLine holds.
constexpr std::size_t kCodeLineWords =
    sizeof(CodeLine::words) / sizeof(CodeLine::words[0]);

// Appends `word` to `code`, unless it is full.
inline void AppendWord(std::uint16_t word, CodeLine* code) {
  if (code->count < kCodeLineWords) code->words[code->count++] = word;
}

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_LAYOUTS_LAYOUT_TEXT_H_
