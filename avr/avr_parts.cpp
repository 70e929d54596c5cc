#include "avr/avr_parts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace quorvane {

namespace {

// Letter case in ASCII only: part names are ASCII, and std::tolower would
// follow the locale.
constexpr unsigned char LowerAscii(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + 32)
                                    : byte;
}

// kParts and the vector names its parts point to.
#include "avr/avr_parts_table.inc"

// The order the generator sorts the table in: byte by byte, letters in
// lower case, a name before any longer name it begins.
constexpr bool LessIgnoringCase(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = LowerAscii(a[i]);
    const unsigned char y = LowerAscii(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

constexpr bool IsStrictlySorted() {
  for (std::size_t i = 1; i < std::size(kParts); ++i) {
    if (!LessIgnoringCase(kParts[i - 1].name, kParts[i].name)) return false;
  }
  return true;
}

// Out of order, the search would miss parts the table holds; two names
// equal but for letter case would leave one of them unreachable.
static_assert(IsStrictlySorted(),
              "avr_parts_table.inc is out of order: run make avr-parts");

constexpr bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '_';
}

// Every part has the reset vector, slots of an rjmp or a jmp, a table that
// fits its flash, and a name, maybe empty, for each vector. A count past
// the names it points to stops the build as well: reading past an array is
// no constant expression.
constexpr bool VectorTablesHold() {
  for (const AvrPart& part : kParts) {
    if (part.vector_count == 0 || part.vector_names[0] != "RESET") return false;
    if (part.vector_words != 1 && part.vector_words != 2) return false;
    if (part.vector_count * part.vector_words * 2 > part.flash_size) {
      return false;
    }
    for (std::uint32_t i = 0; i < part.vector_count; ++i) {
      for (const char c : part.vector_names[i]) {
        if (!IsNameCharacter(c)) return false;
      }
    }
  }
  return true;
}

static_assert(VectorTablesHold(),
              "avr_parts_table.inc has a wrong vector table: run make "
              "avr-parts");

}  // namespace

const AvrPart* FindAvrPart(std::string_view name) {
  const AvrPart* const end = std::end(kParts);
  const AvrPart* const part = std::lower_bound(
      std::begin(kParts), end, name, [](const AvrPart& p, std::string_view n) {
        return LessIgnoringCase(p.name, n);
      });
  if (part == end || LessIgnoringCase(name, part->name)) return nullptr;
  return part;
}

std::string_view AvrPartsSource() { return QUORVANE_AVR_PARTS_SOURCE; }

}  // namespace quorvane
