#include "avr/avr_parts.h"

#include <algorithm>
#include <cstddef>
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

constexpr AvrPart kParts[] = {
#include "avr/avr_parts_table.inc"
};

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
